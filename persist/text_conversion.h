// Text in a saved-value file is Mac Roman; in memory it is Windows-1252.
// Bytes below 0x80 are the same in both and never change; the upper half
// is mapped one to one by MacToWinTable, so converting a text one way and
// back gives every byte back.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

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
#if defined(__SSE2__)
  if (count >= 16) {
    uint32_t i = 0;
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
  // 8 bytes a step and the 8 that end the text; fewer than 8 in two loads
  // of a smaller word that overlap in the middle, none reaching outside
  // the text.
  const auto word = [text](uint32_t at, auto size) {
    decltype(size) bytes;
    std::memcpy(&bytes, text + at, sizeof bytes);
    return bytes;
  };
  if (count >= 8) {
    uint64_t any = word(count - 8, uint64_t{});
    for (uint32_t at = 0; count - at > 8; at += 8) any |= word(at, uint64_t{});
    return (any & 0x8080808080808080u) != 0;
  }
  if (count >= 4) return ((word(0, uint32_t{}) | word(count - 4, uint32_t{})) & 0x80808080u) != 0;
  if (count >= 2) return ((word(0, uint16_t{}) | word(count - 2, uint16_t{})) & 0x8080u) != 0;
  return count == 1 && (static_cast<unsigned char>(text[0]) & 0x80) != 0;
}

// The same for a short text such as a symbol's name, which is most often
// plain ASCII: then nothing is called at all.
inline void ConvertShortText(char* buffer, uint32_t count, char mode) {
  if (HasUpperBytes(buffer, count)) ConvertText(buffer, count, mode);
}
