// Mac Roman in the file, Windows-1252 in memory.
#include "persist/text_conversion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

}  // namespace
