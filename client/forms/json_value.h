// Lingo values as JSON, without loss: every kind keeps its kind and every
// bit, so that a value turned into JSON and back saves to the same bytes.
//
//   VOID                 null
//   integer              a JSON integer
//   float                a JSON number with a point or an exponent; inf, -inf
//                        and NaN as {"float": "inf" | "-inf" | "nan"}, a NaN
//                        with "bits": its 16 hex digits
//   string               a JSON string (the Windows-1252 bytes as Unicode)
//   symbol               {"symbol": "name"}
//   point, rect          {"point": [x, y]}, {"rect": [l, t, r, b]}
//   list                 an array
//   property list        {"proplist": [[property, value], ...]}, so that
//                        order, repeated properties and properties of any
//                        kind survive
//   any other kind       {"type": CODE, "bytes": "hex"}: the payload as the
//                        file stores it (types 5, 11, 12, 16 to 20), or
//                        {"type": CODE} for a kind that cannot be stored
//
// The kinds and their payloads come from the format's one table of record
// kinds (persist/saved_value_format.h); the JSON words are this form's own.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

// Writes the value as JSON while walking it (no whole text is built):
// compact, or indented by two spaces a level with `pretty`.
void WriteJson(hostsim::Host& host, const HostValue& value, bool pretty, std::ostream& out);
// The same compact JSON as a text, for a value known to be small.
std::string JsonText(hostsim::Host& host, const HostValue& value);

// The value that the JSON text makes, holding one reference; false with
// `problem` naming the place ("at /1/0: ...", a JSON pointer, or "at line
// L, column C: ..." for text that is not JSON) and the cause. Lists nested
// deeper than one level past the file's limit are refused here, so that
// the module names the limit for the level just past it and nothing
// deeper is ever built.
bool JsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                 std::string* problem);

// The same problem in parts, for programs that show the place themselves:
// `where` is the JSON pointer (or "the top") of a value that makes no Lingo
// value; `offset` the byte, counted from 0, at which text that is not JSON
// stops being JSON (the text's length when it ends too early).
struct JsonProblem {
  std::string what;
  std::string where;
  std::optional<size_t> offset;
  // The text looks like ordinary JSON (an object that is no tagged form, a
  // boolean), which client/forms/plain_json.h reads.
  bool ordinaryJson = false;
};
bool JsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                 JsonProblem* problem);
// Both forms at once.
bool JsonToValue(hostsim::Host& host, std::string_view text, HostValue* value, std::string* message,
                 JsonProblem* problem);

}  // namespace client
