// Damaged copies of valid files, for the tests that hold two readings of
// a file to each other: flipped bits, cut ends, planted lengths and counts.
#pragma once

#include <random>

#include "tests/support/file_bytes.h"

namespace persist_test {

// Value texts of valid files of every kind of record.
inline const char* const kDamageSeeds[] = {
    "[#a: 1, #b: \"x\"]",
    "[1, 2.5, \"caf\xC3\xA9\", #sym, [[], [:]], point(1, 2), rect(1, 2, 3, 4), VOID]",
    "[#deep: [[[[[1]]]]], \"k\": [#a: #a, #b: symbol(\"two words\")]]",
    "[media5(x\"0a0b\"), media20(x\"\"), pair11(1, 2), short12(-3), short16(4), short17(5), "
    "quad18(x\"01020304\"), double19(1.5), opaque(4)]",
    "\"just a string\"",
    "media5(x\"0102\")",
    "-7.25",
};

// One random change: a flipped bit, a cut, or a planted 16- or 32-bit number.
inline Bytes Mutated(Bytes bytes, std::mt19937& rng) {
  static const uint32_t kPlanted[] = {0,    1,    2,      3,       12,      16,
                                      0x7F, 0xFF, 0xFFFF, 0x10000, 0x10001, 0xFFFFFFFF};
  if (bytes.empty()) return bytes;
  auto at = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const size_t pos = at(bytes.size());
  const uint32_t planted = kPlanted[at(std::size(kPlanted))];
  switch (at(4)) {
    case 0:
      bytes[pos] = static_cast<uint8_t>(bytes[pos] ^ (1 << at(8)));
      break;
    case 1:
      bytes.resize(pos);
      break;
    default: {
      const size_t width = at(2) == 0 ? 2 : 4;
      for (size_t i = 0; i < width && pos + i < bytes.size(); ++i) {
        bytes[pos + i] = static_cast<uint8_t>(planted >> (8 * (width - 1 - i)));
      }
    }
  }
  return bytes;
}

#ifdef _WIN32
inline constexpr int kTrialsPerSeed = 150;  // every load goes through Wine's file server
#else
inline constexpr int kTrialsPerSeed = 1500;
#endif

}  // namespace persist_test
