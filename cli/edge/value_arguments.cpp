/*
 * Makes Lingo values from the words of a command line or, for "-", from standard input, and says
 * on err why a text makes none. ReadValue picks the reader by a ValueInput, such as InputForm
 * works out from the two flags, and leaves value text to ValueArgument. The functions that fill a
 * value answer only true or false, so after a failure the caller has to supply the exit status
 * itself.
 */
#include "cli/edge/value_arguments.h"

#include <string>

#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_text_error.h"
#include "client/forms/json_value.h"
#include "client/forms/plain_json.h"
#include "client/forms/whole_stream.h"
#include "persist/saved_value_format.h"
#include "valuetext/parse_error.h"

namespace cli {
namespace {

// Takes off all trailing \r and \n, so "3\r\n" from a pipe becomes "3"; line ends inside the text
// stay.
std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

int UsageError(std::ostream& err, const std::string& message) {
  return Report(CallResult::Usage(message), err);
}

bool StringArgument(hostsim::Host& host, std::string_view name, std::string_view utf8,
                    HostValue* value, std::ostream& err) {
  // Report prints nothing for a plain success and returns kExitOk, so one call both reports a
  // failure and tests for it.
  return Report(client::TextArgument(host, name, utf8, std::string::npos, value), err) == kExitOk;
}

bool FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value,
                      std::ostream& err) {
  return Report(client::FileNameArgument(host, utf8, value), err) == kExitOk;
}

bool ValueArgument(hostsim::Host& host, const std::string& argument, HostValue* value,
                   Streams& io) {
  std::string text;
  const bool fromStdin = argument == "-";
  if (!fromStdin) text = argument;
  if (fromStdin) {
    if (!client::ReadWholeStream(io.in, &text)) {
      UsageError(io.err, "cannot read VALUE from standard input");
      return false;
    }
    text = WithoutLineEnd(std::move(text));
  }
  try {
    // The module would store a string cut short at a zero byte. Lists one
    // level past the file's limit still reach the module, which names it.
    *value = host.parse(text, valuetext::ZeroBytes::kRefused, format::kMaxNesting + 1);
  } catch (const valuetext::ParseError& e) {
    // Given the same text that was parsed, already without its trailing line ends, so that the
    // column points at the right character of the excerpt.
    ReportUnreadableValue(io.err, fromStdin ? "VALUE (standard input)" : "VALUE", text, e.column(),
                          e.what());
    return false;
  }
  return true;
}

bool ReadValue(hostsim::Host& host, const std::string& name, const std::string& argument,
               ValueInput input, Streams& io, HostValue* value) {
  if (input == ValueInput::kValueText) return ValueArgument(host, argument, value, io);
  std::string text;
  const bool fromStdin = argument == "-";
  if (!fromStdin) text = argument;
  if (fromStdin && !client::ReadWholeStream(io.in, &text)) {
    UsageError(io.err, "cannot read " + name + " from standard input");
    return false;
  }
  const std::string source = fromStdin ? name + " (standard input)" : name;
  std::string message;
  // Handed only to the tagged reader: the hint at --plain-json is of no use to someone who has
  // already given it.
  client::JsonProblem problem;
  const bool read = input == ValueInput::kPlainJson
                        ? client::PlainJsonToValue(host, text, value, &message)
                        : client::JsonToValue(host, text, value, &message, &problem);
  if (read) return true;
  io.err << "stashbox: cannot read " << source << " as JSON: " << message;
  if (problem.ordinaryJson) io.err << " (--plain-json reads ordinary JSON)";
  io.err << '\n';
  return false;
}

bool InputForm(bool json, bool plainJson, std::ostream& err, ValueInput* input) {
  // Neither flag wins over the other, since the two forms can read the same text as different
  // values; *input is left untouched.
  if (json && plainJson) {
    UsageError(err, "--json and --plain-json cannot go together");
    return false;
  }
  *input = plainJson ? ValueInput::kPlainJson : json ? ValueInput::kJson : ValueInput::kValueText;
  return true;
}

}  // namespace cli
