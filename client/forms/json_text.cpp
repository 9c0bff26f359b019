/*
 * Appends JSON strings and numbers to the end of a caller's buffer, leaving what it already holds.
 * One byte test splits a string into runs copied as they are and bytes that are escaped or turned
 * into UTF-8, while numbers are formatted in a stack array first.
 */
#include "client/forms/json_text.h"

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "valuetext/escaped_runs.h"
#include "valuetext/windows1252.h"

namespace client {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

void AppendJsonString(std::string& out, std::string_view windows1252) {
  out.reserve(out.size() + windows1252.size() + 2);
  out += '"';
  // ASCII but the controls, the quote and the backslash is written as it is.
  auto plain = [](uint8_t byte) {
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
  };
  valuetext::AppendEscapedRuns(out, windows1252, plain, [](std::string& text, uint8_t byte) {
    switch (byte) {
      case '\b':
        text += "\\b";
        return;
      case '\t':
        text += "\\t";
        return;
      case '\n':
        text += "\\n";
        return;
      case '\f':
        text += "\\f";
        return;
      case '\r':
        text += "\\r";
        return;
      case '"':
        text += "\\\"";
        return;
      case '\\':
        text += "\\\\";
        return;
      default:
        break;
    }
    if (byte < 0x20) {
      const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      text.append(escape, sizeof escape);
    } else {
      valuetext::AppendUtf8(text, valuetext::Windows1252ToUnicode(byte));
    }
  });
  out += '"';
}

void AppendJsonInteger(std::string& out, int64_t number) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so the conversion always has
  // room.
  std::array<char, 24> digits;
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  out.append(digits.data(), written.ptr);
}

void AppendJsonFloat(std::string& out, double number) {
  std::array<char, 64> digits;
  // The library's own shortest-digits writer, which its dump calls.
  const char* end =
      nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number);
  out.append(digits.data(), static_cast<size_t>(end - digits.data()));
}

}  // namespace client
