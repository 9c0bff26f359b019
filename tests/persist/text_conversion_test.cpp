// Mac Roman in the file, Windows-1252 in memory.
#include "persist/text_conversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace {

std::string Converted(std::string text, char mode) {
  ConvertText(text.data(), static_cast<uint32_t>(text.size()), mode);
  return text;
}

TEST(MacToWinTable, IsAPermutationOfTheUpperHalf) {
  std::set<int> values;
  for (uint8_t b : MacToWinTable) {
    EXPECT_GE(b, 0x80);
    values.insert(b);
  }
  EXPECT_EQ(values.size(), 128u);
}

// The Windows byte of every Mac byte from 0x80 up, as files on both
// platforms hold them: a changed entry would change stored text.
TEST(MacToWinTable, HoldsTheseBytes) {
  const char* const rows =
      "C4 C5 C7 C9 D1 D6 DC E1 E0 E2 E4 E3 E5 E7 E9 E8"  // Mac 0x80 to 0x8F
      "EA EB ED EC EE EF F1 F3 F2 F4 F6 F5 FA F9 FB FC"  // Mac 0x90 to 0x9F
      "86 B0 A2 A3 A7 95 B6 DF AE A9 99 B4 A8 8D C6 D8"  // Mac 0xA0 to 0xAF
      "90 B1 8F 8E A5 B5 F0 DD DE FE 8A AA BA FD E6 F8"  // Mac 0xB0 to 0xBF
      "BF A1 AC AF 83 BC D0 AB BB 85 A0 C0 C3 D5 8C 9C"  // Mac 0xC0 to 0xCF
      "AD 97 93 94 91 92 F7 D7 FF 9F 9E A4 8B 9B 80 81"  // Mac 0xD0 to 0xDF
      "87 B7 82 84 89 C2 CA C1 CB C8 CD CE CF CC D3 D4"  // Mac 0xE0 to 0xEF
      "9D D2 DA DB D9 A6 88 98 96 9A B2 BE B8 BD B3 B9"  // Mac 0xF0 to 0xFF
      ;
  EXPECT_EQ(hexBytes(Bytes(MacToWinTable.begin(), MacToWinTable.end())),
            hexBytes(bytesFromHex(rows)));
}

TEST(TextConversion, ListedMappingsInBothDirections) {
  struct Case {
    uint8_t mac;
    uint8_t win;
  };
  const Case cases[] = {
      {0x8E, 0xE9},  // e acute
      {0x93, 0xEC},  // i grave
      {0xD0, 0xAD},  // en dash -> soft hyphen
      {0xDB, 0xA4},  // currency sign
      {0xDE, 0x80},  // fi ligature -> the euro's byte
      {0xDF, 0x81},  // fl ligature -> unassigned
      {0xF0, 0x9D},  // the logo character -> unassigned
      {0xF8, 0x96},  // macron -> en dash's byte
      {0xC3, 0xAF},  // square root -> macron's byte
      {0xAD, 0x8D},  // not-equal -> unassigned
      {0xFF, 0xB9},  // caron
      {0x80, 0xC4},  // first entry
      // The six bytes that map to themselves.
      {0xA2, 0xA2},
      {0xA3, 0xA3},
      {0xA9, 0xA9},
      {0xB1, 0xB1},
      {0xB5, 0xB5},
      {0xD7, 0xD7},
  };
  for (const Case& c : cases) {
    const std::string mac(1, static_cast<char>(c.mac));
    const std::string win(1, static_cast<char>(c.win));
    EXPECT_EQ(Converted(mac, kMacToWindows), win) << std::hex << int{c.mac};
    EXPECT_EQ(Converted(win, kWindowsToMac), mac) << std::hex << int{c.win};
  }
}

TEST(TextConversion, EveryByteRoundTripsBothWays) {
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  EXPECT_EQ(Converted(Converted(all, kWindowsToMac), kMacToWindows), all);
  EXPECT_EQ(Converted(Converted(all, kMacToWindows), kWindowsToMac), all);
  // And each direction is the table or its inverse, entry by entry.
  const std::string win = Converted(all, kMacToWindows);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(win[0x80 + i]), MacToWinTable[i]);
    EXPECT_EQ(win[i], all[i]) << "bytes below 0x80 stay";
  }
}

TEST(TextConversion, OtherModesAndShortCountsLeaveBytesAlone) {
  const std::string text = "caf\xE9\x8E\x80";
  for (char mode : {'C', 'D', 'x', '\0'}) EXPECT_EQ(Converted(text, mode), text) << mode;
  std::string partial = text;
  ConvertText(partial.data(), 3, kWindowsToMac);  // only "caf"
  EXPECT_EQ(partial, text);
  ConvertText(partial.data(), 0, kWindowsToMac);
  EXPECT_EQ(partial, text);
}

TEST(TextConversion, ConvertsTheWholeLengthOfALongText) {
  std::string text(70000, '\xE9');
  text.back() = '\0';
  const std::string mac = Converted(text, kWindowsToMac);
  EXPECT_EQ(mac.find_first_not_of('\x8E'), mac.size() - 1);
  EXPECT_EQ(mac.back(), '\0');
}

// The copying conversion that the save uses: for every mode, every byte
// value at every place of texts of 0 to 70 bytes, at every offset of the
// source and the destination from a 16-byte boundary, among other bytes
// of any value or of plain ASCII only (short texts of ASCII are copied a
// word at a time), the same bytes as a copy converted in place, and
// nothing written outside the count.
TEST(TextConversion, CopyConvertedSameAsCopyThenConvert) {
  const char modes[] = {kMacToWindows, kWindowsToMac, 'x'};
  alignas(16) char source[16 + 96];
  alignas(16) char dest[16 + 96 + 16];
  uint32_t seed = 777;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<char>(seed >> 16);
  };
  for (const char mode : modes) {
    for (const char around : {'\xFF', '\x7F'}) {
      for (uint32_t offset = 0; offset < 16; ++offset) {
        for (uint32_t length = 0; length <= 70; ++length) {
          for (int value = 0; value < 256; ++value) {
            const char* text = source + (offset * 7) % 16;
            char* out = dest + 16 + offset;
            for (char& c : source) c = static_cast<char>(next() & around);
            for (char& c : dest) c = next();
            if (length > 0) const_cast<char*>(text)[value % length] = static_cast<char>(value);
            std::string expected(dest, sizeof dest);
            std::memcpy(expected.data() + 16 + offset, text, length);
            ConvertText(expected.data() + 16 + offset, length, mode);
            CopyConvertedText(out, text, length, mode);
            ASSERT_EQ(std::string(dest, sizeof dest), expected)
                << "mode " << mode << " offset " << offset << " length " << length << " value "
                << value << " around " << int{around};
          }
        }
      }
    }
  }
}

}  // namespace

// Plain ASCII is passed over eight bytes at a time: an upper byte at any
// place of a text of any length, or a run of them, is still converted, and
// nothing around it changes.
TEST(TextConversion, UpperBytesAtEveryPlaceOfEveryLength) {
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (size_t run : {size_t{1}, size_t{9}}) {
        std::string win(length, 'a');
        std::string mac = win;
        for (size_t i = at; i < length && i < at + run; ++i) {
          win[i] = '\xE9';
          mac[i] = '\x8E';
        }
        EXPECT_EQ(Converted(win, kWindowsToMac), mac) << length << " " << at << " " << run;
        EXPECT_EQ(Converted(mac, kMacToWindows), win) << length << " " << at << " " << run;
      }
    }
  }
}

// The scan passes over 64, 32, 16 and 8 bytes at a time wherever the text
// lies: every byte value at every place of texts of 0 to 140 bytes, each
// starting at every offset from a 16-byte boundary, converts exactly as
// the table does, byte by byte, and no byte outside the count changes.
TEST(TextConversion, SameAsTheTableAtEveryAlignmentAndLength) {
  std::array<uint8_t, 256> toWin{};
  std::array<uint8_t, 256> toMac{};
  for (int b = 0; b < 256; ++b) toWin[b] = toMac[b] = static_cast<uint8_t>(b);
  for (int i = 0; i < 128; ++i) {
    toWin[0x80 + i] = MacToWinTable[i];
    toMac[MacToWinTable[i]] = static_cast<uint8_t>(0x80 + i);
  }
  struct Direction {
    char mode;
    const std::array<uint8_t, 256>* table;
  };
  const Direction directions[] = {{kMacToWindows, &toWin}, {kWindowsToMac, &toMac}};

  alignas(16) char storage[16 + 160 + 16];
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (const Direction& d : directions) {
    for (uint32_t offset = 0; offset < 16; ++offset) {
      for (uint32_t length = 0; length <= 140; ++length) {
        // Each byte value once at each place of the text, the rest plain
        // ASCII or, every other round, random bytes.
        for (int value = 0; value < 256; ++value) {
          char* text = storage + 16 + offset;
          for (size_t k = 0; k < sizeof storage; ++k) storage[k] = static_cast<char>(next());
          for (uint32_t k = 0; k < length; ++k) {
            text[k] = static_cast<char>(value % 2 == 0 ? 'a' + k % 26 : next());
          }
          if (length > 0) text[value % length] = static_cast<char>(value);
          std::string expected(storage, sizeof storage);
          for (uint32_t k = 0; k < length; ++k) {
            expected[16 + offset + k] =
                static_cast<char>((*d.table)[static_cast<uint8_t>(text[k])]);
          }
          ConvertText(text, length, d.mode);
          ASSERT_EQ(std::string(storage, sizeof storage), expected)
              << "mode " << d.mode << " offset " << offset << " length " << length << " value "
              << value;
        }
      }
    }
  }
}

// The reader converts only a text in which this finds an upper byte: one
// at any place of texts that end a 64-byte step, a 16-byte step or
// neither is found, and a text without one is passed.
TEST(TextConversion, AnUpperByteIsFoundAtEveryPlace) {
  for (uint32_t length = 0; length <= 150; ++length) {
    const std::string plain(length, 'q');
    EXPECT_FALSE(HasUpperBytes(plain.data(), length)) << length;
    for (uint32_t at = 0; at < length; ++at) {
      std::string text = plain;
      text[at] = '\x80';
      EXPECT_TRUE(HasUpperBytes(text.data(), length)) << length << " " << at;
    }
    // Bytes beyond the count are not looked at.
    std::string beyond = plain + '\xFF';
    EXPECT_FALSE(HasUpperBytes(beyond.data(), length)) << length;
  }
}
