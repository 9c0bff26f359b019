/*
 * Prints a value and reads one from a command argument, each either as JSON or as Lingo value
 * text. Problems while reading go to the error stream and give false.
 */
#include "cli/value_forms.h"

#include <iterator>

#include "cli/json_value.h"
#include "cli/lingo_call.h"
#include "cli/pretty_print.h"

namespace cli {

void printValue(hostsim::Host& host, const HostValue& value, ValueForm form, std::ostream& out) {
  if (form.json) {
    // An indent of 2 spreads the JSON over several lines; -1 keeps it on one.
    out << valueToJson(host, value).dump(form.pretty ? 2 : -1) << '\n';
  } else {
    out << (form.pretty ? prettyValueText(host, value) : host.print(value)) << '\n';
  }
}

bool readValue(hostsim::Host& host, const std::string& name, const std::string& argument, bool json,
               Streams& io, HostValue* value) {
  if (!json) return valueArgument(host, argument, value, io);
  // Here "-" stands for standard input, which is read to its end before parsing. The text form
  // leaves its argument to valueArgument as it is.
  std::string text = argument;
  const bool fromStdin = argument == "-";
  if (fromStdin) {
    text.assign(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
    if (io.in.bad()) {
      usageError(io.err, "cannot read " + name + " from standard input");
      return false;
    }
  }
  const std::string source = fromStdin ? name + " (standard input)" : name;
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    io.err << "stashbox: cannot read " << source << " as JSON: " << e.what() << '\n';
    return false;
  }
  std::string problem;
  if (!jsonToValue(host, parsed, value, &problem)) {
    io.err << "stashbox: cannot read " << source << " as JSON: at " << problem << '\n';
    return false;
  }
  return true;
}

}  // namespace cli
