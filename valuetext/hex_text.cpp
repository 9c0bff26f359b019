/*
 * Writes bytes as digits, the high half first; ByteLiteral wraps the default lowercase,
 * unseparated digits as x"...".
 */
#include "valuetext/hex_text.h"

namespace valuetext {

std::string HexText(const uint8_t* bytes, size_t size, HexDigits digits,
                    std::string_view separator) {
  const char* const alphabet =
      digits == HexDigits::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  // Room for one separator more than is written, so appending never reallocates; no bytes give
  // empty text.
  text.reserve(size * (2 + separator.size()));
  for (size_t i = 0; i < size; ++i) {
    if (i > 0) text += separator;
    text += alphabet[bytes[i] >> 4];
    text += alphabet[bytes[i] & 0x0F];
  }
  return text;
}

std::string ByteLiteral(const uint8_t* bytes, size_t size) {
  return "x\"" + HexText(bytes, size) + "\"";
}

}  // namespace valuetext
