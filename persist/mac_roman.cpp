// The Mac Roman table and its inverse.
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "persist/text_conversion.h"

// These values are part of the file format and never change: a character
// that has no counterpart in the other set takes a byte value that the
// correspondence leaves free.
constexpr std::array<uint8_t, 128> MacToWinTable = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x8D, 0xC6, 0xD8,
    0x90, 0xB1, 0x8F, 0x8E, 0xA5, 0xB5, 0xF0, 0xDD, 0xDE, 0xFE, 0x8A, 0xAA, 0xBA, 0xFD, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0xAF, 0x83, 0xBC, 0xD0, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0xAD, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0xD7, 0xFF, 0x9F, 0x9E, 0xA4, 0x8B, 0x9B, 0x80, 0x81,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0x9D, 0xD2, 0xDA, 0xDB, 0xD9, 0xA6, 0x88, 0x98, 0x96, 0x9A, 0xB2, 0xBE, 0xB8, 0xBD, 0xB3, 0xB9,
};

namespace {

constexpr bool IsPermutationOfUpperHalf(const std::array<uint8_t, 128>& table) {
  std::array<bool, 128> seen{};
  for (uint8_t b : table) {
    if (b < 0x80 || seen[b - 0x80]) return false;
    seen[b - 0x80] = true;
  }
  return true;
}
static_assert(IsPermutationOfUpperHalf(MacToWinTable));

// Both directions as full 256-byte maps, so converting is one lookup per
// byte and never a search.
constexpr std::array<uint8_t, 256> MapFromTable(bool inverse) {
  std::array<uint8_t, 256> map{};
  for (int b = 0; b < 0x80; ++b) map[b] = static_cast<uint8_t>(b);
  for (int i = 0; i < 128; ++i) {
    const uint8_t mac = static_cast<uint8_t>(0x80 + i);
    const uint8_t win = MacToWinTable[i];
    if (inverse) {
      map[win] = mac;
    } else {
      map[mac] = win;
    }
  }
  return map;
}

constexpr std::array<uint8_t, 256> kToWindows = MapFromTable(false);
constexpr std::array<uint8_t, 256> kToMac = MapFromTable(true);

}  // namespace

void ConvertText(char* buffer, uint32_t count, char mode) {
  const std::array<uint8_t, 256>* map;
  switch (mode) {
    case kMacToWindows:
      map = &kToWindows;
      break;
    case kWindowsToMac:
      map = &kToMac;
      break;
    default:
      return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(buffer);
  uint32_t i = 0;
#if defined(__SSE2__)
  // Text is mostly ASCII, which both sets share: one instruction gathers
  // the top bits of 16 bytes, and 32 bytes at a time are passed over while
  // none is set.
  const auto load = [bytes](uint32_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  // 64 bytes a step: their top bits gathered into one word, whose set bits
  // are the bytes to map, so that a text with an upper byte now and then
  // costs a few instructions per 64 bytes and one lookup per such byte.
  uint8_t* block = bytes;
  for (uint8_t* const blocksEnd = bytes + (count & ~63u); block != blocksEnd; block += 64) {
    const auto tops = [block](int k) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
      return uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(sixteen))} << (16 * k);
    };
    for (uint64_t marks = tops(0) | tops(1) | tops(2) | tops(3); marks != 0; marks &= marks - 1) {
      uint8_t& b = block[static_cast<unsigned>(std::countr_zero(marks))];
      b = (*map)[b];
    }
  }
  i = static_cast<uint32_t>(block - bytes);
  while (count - i >= 16) {
    if (count - i >= 32 && _mm_movemask_epi8(_mm_or_si128(load(i), load(i + 16))) == 0) {
      i += 32;
      continue;
    }
    // Only the bytes with their top bit set change: bit k of the mask is
    // the top bit of byte i + k.
    for (auto marks = static_cast<uint32_t>(_mm_movemask_epi8(load(i))); marks != 0;
         marks &= marks - 1) {
      const uint32_t at = i + static_cast<uint32_t>(std::countr_zero(marks));
      bytes[at] = (*map)[bytes[at]];
    }
    i += 16;
  }
  // The last bytes, fewer than 16, in the 16 that end the text, those
  // before them (done already, and not to be mapped twice) masked off.
  if (count >= 16 && i < count) {
    const uint32_t from = count - 16;
    for (auto marks =
             static_cast<uint32_t>(_mm_movemask_epi8(load(from))) & (0xFFFFu << (i - from));
         marks != 0; marks &= marks - 1) {
      const uint32_t at = from + static_cast<uint32_t>(std::countr_zero(marks));
      bytes[at] = (*map)[bytes[at]];
    }
    return;
  }
#endif
  // Elsewhere, and for the last bytes: 32 bytes at a time, then eight, are
  // passed over while none of them has its top bit set.
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  const auto word = [bytes](uint32_t at) {
    uint64_t w;
    std::memcpy(&w, bytes + at, sizeof(w));
    return w;
  };
  while (i < count) {
    while (count - i >= 32 &&
           ((word(i) | word(i + 8) | word(i + 16) | word(i + 24)) & kTopBits) == 0) {
      i += 32;
    }
    if (count - i >= 8) {
      // On the little-endian machines the module runs on, byte k of the
      // word is bits 8k to 8k+7: its top bit is bit 8k+7.
      static_assert(std::endian::native == std::endian::little);
      for (uint64_t upper = word(i) & kTopBits; upper != 0; upper &= upper - 1) {
        const uint32_t at = i + static_cast<uint32_t>(std::countr_zero(upper) / 8);
        bytes[at] = (*map)[bytes[at]];
      }
      i += 8;
      continue;
    }
    for (; i < count; ++i) bytes[i] = (*map)[bytes[i]];
  }
}

namespace {

// Copies count bytes, from sizeof(Word) to twice as many, as a first and
// a last word, when none has its top bit set; false, nothing written,
// when one has.
template <class Word>
[[gnu::always_inline]] inline bool CopyPlainOverlapping(uint8_t* out, const char* source,
                                                        uint32_t count) {
  constexpr Word kTops = static_cast<Word>(0x8080808080808080u);
  Word first = 0;
  Word last = 0;
  std::memcpy(&first, source, sizeof(Word));
  std::memcpy(&last, source + count - sizeof(Word), sizeof(Word));
  if (((first | last) & kTops) != 0) return false;
  std::memcpy(out, &first, sizeof(Word));
  std::memcpy(out + count - sizeof(Word), &last, sizeof(Word));
  return true;
}

}  // namespace

void CopyConvertedText(char* dest, const char* source, uint32_t count, char mode) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const std::array<uint8_t, 256>* map = mode == kMacToWindows   ? &kToWindows
                                        : mode == kWindowsToMac ? &kToMac
                                                                : nullptr;
  if (map != nullptr) {
    // Each 16 bytes are stored as they are, and only those with their top
    // bit set are then mapped where they landed.
    auto* out = reinterpret_cast<uint8_t*>(dest);
    for (; count - i >= 16; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
      for (auto marks = static_cast<uint32_t>(_mm_movemask_epi8(block)); marks != 0;
           marks &= marks - 1) {
        const uint32_t at = i + static_cast<uint32_t>(std::countr_zero(marks));
        out[at] = (*map)[out[at]];
      }
    }
    // The last bytes, fewer than 16, with the 16 that end the text, stored
    // again from the source and mapped where their top bit is set.
    if (count >= 16 && i < count) {
      const uint32_t from = count - 16;
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + from));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + from), block);
      for (auto marks = static_cast<uint32_t>(_mm_movemask_epi8(block)); marks != 0;
           marks &= marks - 1) {
        const uint32_t at = from + static_cast<uint32_t>(std::countr_zero(marks));
        out[at] = (*map)[out[at]];
      }
      return;
    }
    // A text of fewer than 16 bytes: plain ASCII is copied by two words
    // that overlap where the length asks it (the commonest short texts),
    // anything else takes one lookup a byte.
    if (count >= 8 && CopyPlainOverlapping<uint64_t>(out, source, count)) return;
    if (count >= 4 && count < 8 && CopyPlainOverlapping<uint32_t>(out, source, count)) return;
    const auto* in = reinterpret_cast<const uint8_t*>(source);
    for (; i < count; ++i) out[i] = (*map)[in[i]];
    return;
  }
#endif
  // Elsewhere: the copy, then the conversion.
  std::memcpy(dest + i, source + i, count - i);
  ConvertText(dest + i, count - i, mode);
}
