// What the readers of JSON text (the tagged form's stream and document
// readings, and plain JSON) share: how a JSON string becomes host text, a
// new list, and how a problem is named.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "client/forms/json_value.h"
#include "host/value.h"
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

// The value that `reader` builds as the parser reads `text`, holding one
// reference; false with the reader's failure in both forms. The parser
// keeps its own stack of the open arrays and objects: no recursion,
// however deep the text.
template <typename Reader>
bool ReadWith(Reader& reader, std::string_view text, HostValue* value, std::string* message,
              JsonProblem* parts) {
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) {
    *message = reader.failure().message;
    *parts = reader.failure().parts;
    return false;
  }
  *value = reader.take();
  return true;
}

}  // namespace client::json_form
