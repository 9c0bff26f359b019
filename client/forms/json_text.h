// Pieces of JSON text appended straight to a buffer, in the very bytes the
// JSON library's dump writes (the forms' outputs do not change with the
// writer): strings copied a run of plain bytes at a time, numbers without
// a stream or the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

// The tagged JSON of VOID, an integer, a finite float, a string and, with
// `symbols`, a symbol ({"symbol":"name"}, on one line); false for any other
// value, which it leaves to the JSON library.
bool AppendSimpleJson(hostsim::Host& host, const HostValue& value, bool symbols, std::string& out);

// A JSON string of Windows-1252 bytes, as UTF-8.
void AppendJsonString(std::string& out, std::string_view windows1252);
void AppendJsonInteger(std::string& out, int64_t number);
// A finite double, as the library writes it: the fewest digits that read
// back, "1.0" for a whole number, "1e+300" beyond its fixed range.
void AppendJsonFloat(std::string& out, double number);

}  // namespace client
