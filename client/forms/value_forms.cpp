#include "client/forms/value_forms.h"

#include <iterator>

#include "client/forms/json_value.h"
#include "client/forms/plain_json.h"
#include "client/forms/pretty_print.h"
#include "client/forms/whole_stream.h"
#include "client/session/lingo_call.h"

namespace client {

void PrintValue(hostsim::Host& host, const HostValue& value, ValueForm form, std::ostream& out) {
  if (form.plainJson) {
    WritePlainJson(host, value, form.pretty, out);
  } else if (form.json) {
    WriteJson(host, value, form.pretty, out);
  } else {
    WriteValueText(host, value, form.pretty, out);
  }
  out << '\n';
}

bool ReadValue(hostsim::Host& host, const std::string& name, const std::string& argument,
               ValueInput input, Streams& io, HostValue* value) {
  if (input == ValueInput::kValueText) return ValueArgument(host, argument, value, io);
  std::string text;
  const bool fromStdin = argument == "-";
  if (!fromStdin) text = argument;
  if (fromStdin) {
    if (!ReadWholeStream(io.in, &text)) {
      UsageError(io.err, "cannot read " + name + " from standard input");
      return false;
    }
  }
  const std::string source = fromStdin ? name + " (standard input)" : name;
  if (input == ValueInput::kPlainJson) {
    std::string problem;
    if (PlainJsonToValue(host, text, value, &problem)) return true;
    io.err << "stashbox: cannot read " << source << " as JSON: " << problem << '\n';
    return false;
  }
  std::string message;
  JsonProblem problem;
  if (JsonToValue(host, text, value, &message, &problem)) return true;
  io.err << "stashbox: cannot read " << source << " as JSON: " << message;
  if (problem.ordinaryJson) io.err << " (--plain-json reads ordinary JSON)";
  io.err << '\n';
  return false;
}

}  // namespace client
