// Bytes as hexadecimal digits, two to a byte: the one encoder that the
// host, the command, the tests and the fuzz targets use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace valuetext {

enum class HexDigits { kLower, kUpper };

// "0a0bff", or with a separator "0A 0B FF".
std::string HexText(const uint8_t* bytes, size_t size, HexDigits digits = HexDigits::kLower,
                    std::string_view separator = {});
inline std::string HexText(std::string_view bytes, HexDigits digits = HexDigits::kLower,
                           std::string_view separator = {}) {
  return HexText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), digits, separator);
}

// x"0a0bff": bytes as value text writes them.
std::string ByteLiteral(const uint8_t* bytes, size_t size);

}  // namespace valuetext
