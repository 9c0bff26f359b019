// Text in a saved-value file is Mac Roman; in memory it is Windows-1252.
// Bytes below 0x80 are the same in both and never change; the upper half
// is mapped one to one by MacToWinTable, so converting a text one way and
// back gives every byte back.
#pragma once

#include <array>
#include <cstdint>

// Entry i is the Windows byte for the Mac byte 0x80 + i.
extern const std::array<uint8_t, 128> MacToWinTable;

enum TextDirection : char {
  kMacToWindows = 'c',  // after reading from a file
  kWindowsToMac = 'd',  // before writing to a file
};

// Converts the first count bytes of buffer in place; any mode other than
// the two directions leaves the buffer unchanged.
void ConvertText(char* buffer, uint32_t count, char mode);

// Copies count bytes from source to dest (which do not overlap), converted
// as ConvertText would convert them in place: one pass over the text where
// a copy and a conversion would make two.
void CopyConvertedText(char* dest, const char* source, uint32_t count, char mode);

// The same for a short text such as a symbol's name, which is most often
// plain ASCII: then nothing is called at all.
inline void ConvertShortText(char* buffer, uint32_t count, char mode) {
  unsigned char upper = 0;
  for (uint32_t i = 0; i < count; ++i) upper |= static_cast<unsigned char>(buffer[i]);
  if ((upper & 0x80) != 0) ConvertText(buffer, count, mode);
}
