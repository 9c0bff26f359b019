// Turning command-line text into Lingo values: the arguments the
// subcommands pass to the module, with "-" for standard input, and the
// usage errors on standard error when the text makes no value.
#pragma once

#include <string>
#include <string_view>

#include "cli/edge/streams.h"
#include "client/session/lingo_values.h"
#include "hostsim/host.h"

namespace cli {

// Reports a usage error on stderr and returns kExitUsage, as Report does.
int UsageError(std::ostream& err, const std::string& message);

// A Lingo string of the UTF-8 text. On failure reports on stderr, naming
// the argument, and returns false.
bool StringArgument(hostsim::Host& host, std::string_view name, std::string_view utf8,
                    HostValue* value, std::ostream& err);

// The file name argument (client::FileNameArgument), reported on stderr.
bool FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value,
                      std::ostream& err);

// The value text of the argument VALUE; "-" reads it from standard input.
// On failure reports on stderr, pointing at the place, and returns false.
bool ValueArgument(hostsim::Host& host, const std::string& text, HostValue* value, Streams& io);

// How an argument holds a value: value text, the tagged JSON form
// (client/forms/json_value.h) or ordinary JSON (client/forms/plain_json.h).
// Ordinary JSON is never guessed: {"symbol": "a"} is #a in the tagged form
// and a property list in ordinary JSON.
enum class ValueInput { kValueText, kJson, kPlainJson };

// The argument `name` in its form; "-" reads it from standard input. On
// failure reports on stderr and returns false.
bool ReadValue(hostsim::Host& host, const std::string& name, const std::string& argument,
               ValueInput input, Streams& io, HostValue* value);
inline bool ReadValue(hostsim::Host& host, const std::string& name, const std::string& argument,
                      bool json, Streams& io, HostValue* value) {
  return ReadValue(host, name, argument, json ? ValueInput::kJson : ValueInput::kValueText, io,
                   value);
}
// The form that --json and --plain-json name; false with a usage error on
// stderr when both are given.
bool InputForm(bool json, bool plainJson, std::ostream& err, ValueInput* input);

}  // namespace cli
