// Text in a saved-value file is Mac Roman; in memory it is Windows-1252.
// Bytes below 0x80 are the same in both and never change; the upper half
// is mapped one to one by MacToWinTable, so converting a text one way and
// back gives every byte back.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whether one of the first count bytes has its top bit set, the only
// bytes that either direction changes: one pass, 16 bytes a step where the
// machine can, so that a plain ASCII text calls nothing to be converted.
inline bool HasUpperBytes(const char* text, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  if (count >= 16) {
    const auto load = [text](uint32_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    };
    // 64 bytes a step, ending at the first that holds one: a long text
    // with a letter to convert now and then is not read twice over.
    for (; count - i >= 64; i += 64) {
      const __m128i any = _mm_or_si128(_mm_or_si128(load(i), load(i + 16)),
                                       _mm_or_si128(load(i + 32), load(i + 48)));
      if (_mm_movemask_epi8(any) != 0) return true;
    }
    __m128i any = _mm_setzero_si128();
    for (; count - i >= 16; i += 16) any = _mm_or_si128(any, load(i));
    // The last bytes with the 16 that end the text.
    return _mm_movemask_epi8(_mm_or_si128(any, load(count - 16))) != 0;
  }
#endif
  unsigned char upper = 0;
  for (; i < count; ++i) upper |= static_cast<unsigned char>(text[i]);
  return (upper & 0x80) != 0;
}

// The same for a short text such as a symbol's name, which is most often
// plain ASCII: then nothing is called at all.
inline void ConvertShortText(char* buffer, uint32_t count, char mode) {
  unsigned char upper = 0;
  for (uint32_t i = 0; i < count; ++i) upper |= static_cast<unsigned char>(buffer[i]);
  if ((upper & 0x80) != 0) ConvertText(buffer, count, mode);
}
