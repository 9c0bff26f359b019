#include "client/forms/json_text.h"

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "valuetext/windows1252.h"

namespace client {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

void AppendJsonString(std::string& out, std::string_view windows1252) {
  out.reserve(out.size() + windows1252.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < windows1252.size()) {
    // ASCII but the controls, the quote and the backslash: one run.
    const size_t run = i;
    while (i < windows1252.size()) {
      const auto byte = static_cast<uint8_t>(windows1252[i]);
      if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') break;
      ++i;
    }
    out.append(windows1252.data() + run, i - run);
    if (i == windows1252.size()) break;
    const auto byte = static_cast<uint8_t>(windows1252[i++]);
    switch (byte) {
      case '\b':
        out += "\\b";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    if (byte < 0x20) {
      const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      out.append(escape, sizeof escape);
    } else {
      valuetext::AppendUtf8(out, valuetext::Windows1252ToUnicode(byte));
    }
  }
  out += '"';
}

void AppendJsonInteger(std::string& out, int64_t number) {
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
