// The forms in which the commands print and read values: value text on one
// line or pretty over several, or JSON (client/forms/json_value.h).
#pragma once

#include <ostream>
#include <string>

#include "client/session/streams.h"
#include "host/value.h"
#include "hostsim/host.h"

namespace client {

struct ValueForm {
  bool json = false;
  bool pretty = false;
  bool plainJson = false;  // client/forms/plain_json.h, for jq
};

// The value and a line end.
void PrintValue(hostsim::Host& host, const HostValue& value, ValueForm form, std::ostream& out);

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

}  // namespace client
