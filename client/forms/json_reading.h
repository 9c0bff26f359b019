// What the readers of JSON text (the tagged form's stream and document
// readings, and plain JSON) share: how a JSON string becomes host text, a
// new list, and how a problem is named.
#pragma once

#include <string>

#include "client/forms/json_value.h"
#include "hostsim/host.h"
#include "hostsim/values/held_value.h"

namespace client::json_form {

// The Windows-1252 bytes the host makes a string of; false with `why` when
// the UTF-8 holds a character outside Windows-1252 or \u0000.
bool HostStringBytes(const std::string& utf8, std::string* bytes, std::string* why);

// A new empty list, or property list with `properties`.
hostsim::HeldValue NewListValue(hostsim::Host& host, bool properties);

// A problem both as a message ("at /1/0: what") and in parts.
struct JsonFailure {
  std::string message;
  JsonProblem parts;

  // At `where`, a JSON pointer ("" for the top); false, to be returned.
  bool fail(const std::string& where, const std::string& what);
};

// The message for lists nested past the most the JSON forms read.
std::string TooDeep();

}  // namespace client::json_form
