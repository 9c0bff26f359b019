// Big-endian fields and the byte reversal of doubles.
#include "persist/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Bytes4 = std::array<uint8_t, 4>;

TEST(ByteOrder, SixteenBitFieldsAreHighByteFirst) {
  struct Case {
    uint16_t value;
    std::array<uint8_t, 2> stored;
  };
  // The two bytes of 0x0102 differ, so a swapped order shows, while 0x0000 and 0xFFFF read the
  // same either way. The cast turns -2 into 0xFFFE, stored as FF FE.
  const Case cases[] = {
      {0x0102, {0x01, 0x02}}, {static_cast<uint16_t>(-2), {0xFF, 0xFE}},
      {0x0000, {0x00, 0x00}}, {0xFFFF, {0xFF, 0xFF}},
      {0x8000, {0x80, 0x00}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 2> out{};
    StoreBe16(out.data(), c.value);
    EXPECT_EQ(out, c.stored) << c.value;
    // Loads from the expected bytes, not from out, so an error in StoreBe16 cannot cancel a
    // matching one in LoadBe16.
    EXPECT_EQ(LoadBe16(c.stored.data()), c.value);
  }
}

TEST(ByteOrder, ThirtyTwoBitFieldsAreMostSignificantByteFirst) {
  struct Case {
    uint32_t value;
    Bytes4 stored;
  };
  const Case cases[] = {
      {0x01020304, {0x01, 0x02, 0x03, 0x04}}, {static_cast<uint32_t>(-1), {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x00000030, {0x00, 0x00, 0x00, 0x30}}, {0x80000000, {0x80, 0x00, 0x00, 0x00}},
      {0x000000FF, {0x00, 0x00, 0x00, 0xFF}},
  };
  for (const Case& c : cases) {
    Bytes4 out{};
    StoreBe32(out.data(), c.value);
    EXPECT_EQ(out, c.stored) << c.value;
    EXPECT_EQ(LoadBe32(c.stored.data()), c.value);
  }
}

TEST(ByteOrder, DoublesAreStoredSignAndExponentFirst) {
  struct Case {
    double value;
    std::array<uint8_t, 8> stored;
  };
  // 1.0 has the biased exponent 0x3FF, giving 3F F0. -2.5 is -1.25 * 2, so sign and exponent make
  // 0xC00 and the fraction begins with 4, giving C0 04. -0.0 compares equal to 0.0, so only its
  // bytes show the sign.
  const Case cases[] = {
      {1.0, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {-2.5, {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
      {-0.0, {0x80, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 8> b{};
    // Copies the double in the machine's own byte order, so the reversal gives the stored order on
    // a little-endian machine only.
    std::memcpy(b.data(), &c.value, 8);
    ReverseBytes(b.data(), 8);
    EXPECT_EQ(b, c.stored) << c.value;
  }
}

TEST(ByteOrder, ReverseBytes) {
  struct Case {
    int8_t n;
    std::array<uint8_t, 8> before;
    std::array<uint8_t, 8> after;
  };
  const Case cases[] = {
      {8, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {3, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 4, 5, 6, 7, 8}},  // odd: the middle stays
      {1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},  // nothing outside n is touched
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 8> b = c.before;
    ReverseBytes(b.data(), c.n);
    // int8_t would be streamed as a character, hence the int.
    EXPECT_EQ(b, c.after) << int{c.n};
    ReverseBytes(b.data(), c.n);
    EXPECT_EQ(b, c.before) << "twice, n = " << int{c.n};
  }
}

}  // namespace
