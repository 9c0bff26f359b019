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
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/value.h"
#include "hostsim/host.h"

namespace cli {

nlohmann::json valueToJson(hostsim::Host& host, const HostValue& value);

// A value holding one reference; false with `problem` naming the place in
// the JSON (as a JSON pointer) and the cause.
bool jsonToValue(hostsim::Host& host, const nlohmann::json& json, HostValue* value,
                 std::string* problem);

}  // namespace cli
