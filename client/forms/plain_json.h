// A JSON view of a value for tools such as jq, which the tagged JSON form
// (client/forms/json_value.h) serves poorly: a property list whose keys
// are all symbols or strings, each once, is a JSON object keyed by name;
// numbers are JSON numbers; symbols are their names. It gives up what
// cannot be said so: whether a key or value was a symbol or a string, a
// float's kind when it is whole (2.0 is 2 to jq), inf and NaN (null), the
// host's other kinds (null), and the order of an object's keys to tools
// that sort them. A property list with keys of other kinds or a repeated
// key is an array of [key, value] pairs.
//
// Read back (PlainJsonToValue), ordinary JSON maps to values thus:
//
//   null                 VOID
//   true, false          the integers 1 and 0
//   a number             a float when it has a point or an exponent, as in
//                        the tagged form; otherwise a 32-bit integer where
//                        it fits, a float where it does not
//   a string             a string (the Unicode as Windows-1252 bytes)
//   an array             a list
//   an object            a property list in the members' order; a member's
//                        name is a symbol where value text writes it #name
//                        (a letter or '_', then letters, digits and '_', at
//                        most 62 characters: the longest name a file
//                        stores), a string otherwise
//
// Symbols compare without regard to ASCII case, so {"Level": 1, "level": 2}
// makes a property list with the property #Level twice. What maps to no
// value (a character outside Windows-1252, \u0000, a number out of a
// float's range) is refused naming its JSON pointer. Printed, then read,
// then printed again, a value's plain JSON is the same text.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "client/forms/json_value.h"
#include "host/value.h"
#include "hostsim/host.h"

namespace client {

// Writes the plain JSON while walking the value (no whole text is built):
// compact, or indented by two spaces a level with `pretty`.
void WritePlainJson(hostsim::Host& host, const HostValue& value, bool pretty, std::ostream& out);
std::string PlainJsonText(hostsim::Host& host, const HostValue& value, bool pretty);

// The value that ordinary JSON makes, holding one reference; false with the
// problem named as JsonToValue names it.
bool PlainJsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                      std::string* problem);
bool PlainJsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                      JsonProblem* problem);

// Whether an object's member of this name is read as a symbol.
bool IsPlainSymbolName(std::string_view name);

}  // namespace client
