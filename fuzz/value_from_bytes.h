// Lingo values made from fuzz input: the round-trip target's generator.
// Every kind of value, nested, long and accented strings, many symbols,
// each limit of the format and one past it, all chosen by the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

struct GeneratedValue {
  std::string text;      // value text of the value to save
  std::string expected;  // what loading it back must give: opaque kinds read back as #unknown
};

GeneratedValue ValueFromBytes(const uint8_t* data, size_t size);

}  // namespace fuzz
