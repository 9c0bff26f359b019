// The host keeps text as Windows-1252 bytes. These convert between those
// bytes and Unicode (UTF-8 for text files, terminals and POSIX paths).
//
// The five bytes that Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of the same number, as the
// Windows conversion functions map them, so every byte has a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace valuetext {

char32_t Windows1252ToUnicode(uint8_t byte);
// The Windows-1252 byte of a character, or -1 when it has none.
int UnicodeToWindows1252(char32_t c);
bool IsUnassignedInWindows1252(uint8_t byte);

std::string Windows1252ToUtf8(std::string_view bytes);
// False, with `problem` saying what and where, when the text is not UTF-8
// or holds a character that has no Windows-1252 byte.
bool Utf8ToWindows1252(std::string_view text, std::string* bytes, std::string* problem);

// Reads one UTF-8 character at text[pos], advancing pos; false on a
// malformed sequence (pos is then left where it was).
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& c);
void AppendUtf8(std::string& out, char32_t c);
// "U+20AC '€'", for messages.
std::string DescribeCharacter(char32_t c);

}  // namespace valuetext
