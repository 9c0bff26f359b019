/*
 * Converts between single Windows-1252 bytes and Unicode characters, and between characters and
 * UTF-8, with whole-text conversions built from those steps. One table serves both directions, so
 * a byte turned into a character always turns back into the same byte. Going to UTF-8 cannot fail,
 * while the way back stops at the first malformed sequence or character without a byte. Nothing
 * here keeps state between calls.
 */
#include "valuetext/windows1252.h"

#include <cstdio>

namespace valuetext {
namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of the bytes are the
// characters of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

}  // namespace

char32_t Windows1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// The characters U+0080 to U+009F skip the shortcut and must be found in the table: U+20AC sits at
// index 0 and gives 0x80, U+0081 gives 0x81, but U+0080 is absent and gives -1.
int UnicodeToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return 0x80 + i;
  }
  return -1;
}

bool IsUnassignedInWindows1252(uint8_t byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Picks the shortest form that holds the character: U+20AC takes three bytes, 0xE2 0x82 0xAC. It
// does not check for surrogates or values past U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Both `pos` and `c` are written only on success, so a caller can still tell where a bad sequence
// begins.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& c) {
  if (pos >= text.size()) return false;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  size_t length;
  char32_t value;
  // The least value that needs this length. The bytes 0xC0 0x80 decode to 0, below 0x80, and are
  // refused as overlong.
  char32_t smallest;
  if (lead < 0x80) {
    c = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    // A continuation byte, or 0xF8 and above, cannot begin a character.
    return false;
  }
  // Must come before the loop, which would otherwise read past the end of a truncated sequence.
  if (pos + length > text.size()) return false;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  c = value;
  pos += length;
  return true;
}

std::string DescribeCharacter(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string text = code;
  // Control characters are given by code alone, so that they don't reach the message raw.
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
    text += " '";
    AppendUtf8(text, c);
    text += "'";
  }
  return text;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char b : bytes) AppendUtf8(text, Windows1252ToUnicode(static_cast<uint8_t>(b)));
  return text;
}

// `bytes` is assigned only once the whole text has converted, and `problem` may be null. For "ab"
// followed by U+0100 the problem names character 3.
bool Utf8ToWindows1252(std::string_view text, std::string* bytes, std::string* problem) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  size_t column = 1;
  while (pos < text.size()) {
    // ASCII is its own byte: found by a scan and copied as one run.
    const size_t run = pos;
    while (pos < text.size() && static_cast<uint8_t>(text[pos]) < 0x80) ++pos;
    out.append(text.data() + run, pos - run);
    // An ASCII character is one byte, so the run's length is also its count of characters; past
    // it, `column` grows by one per decoded sequence.
    column += pos - run;
    if (pos == text.size()) break;
    char32_t c;
    if (!DecodeUtf8(text, pos, c)) {
      if (problem) *problem = "character " + std::to_string(column) + ": not UTF-8";
      return false;
    }
    const int b = UnicodeToWindows1252(c);
    if (b < 0) {
      if (problem) {
        *problem = "character " + std::to_string(column) + ": " + DescribeCharacter(c) +
                   " has no Windows-1252 byte";
      }
      return false;
    }
    out += static_cast<char>(b);
    ++column;
  }
  *bytes = std::move(out);
  return true;
}

}  // namespace valuetext
