// Doubles as text: the fixed texts of the edge cases on every platform,
// every print reading back to the same bits, and, where the C++ library
// has its own floating-point to_chars and from_chars, the same text and
// the same double as those for millions of random bit patterns.
#include "valuetext/double_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double DoubleOfBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string Print(double value) {
  char buffer[64];
  const auto result = valuetext::DoubleToText(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(buffer, result.ptr);
}

struct ReadResult {
  std::errc ec;
  size_t used;
  uint64_t bits;
};

ReadResult Read(const std::string& text, double start = 12345.0) {
  double value = start;
  const auto result = valuetext::DoubleFromText(text.data(), text.data() + text.size(), value);
  return {result.ec, static_cast<size_t>(result.ptr - text.data()), BitsOf(value)};
}

struct PrintCase {
  uint64_t bits;
  const char* text;
};

// What std::to_chars prints, on the platforms that have it.
TEST(DoubleText, PrintsTheEdgeCasesAsTheLibraryDoes) {
  const PrintCase kCases[] = {
      {0x0000000000000000, "0"},
      {0x8000000000000000, "-0"},
      {0x0000000000000001, "5e-324"},  // the smallest subnormal
      {0x8000000000000001, "-5e-324"},
      {0x000fffffffffffff, "2.225073858507201e-308"},   // the largest subnormal
      {0x0010000000000000, "2.2250738585072014e-308"},  // the smallest normal
      {0x7fefffffffffffff, "1.7976931348623157e+308"},  // the largest
      {0x3ff0000000000000, "1"},
      {0x3fb999999999999a, "0.1"},
      {0x3fd5555555555555, "0.3333333333333333"},
      {0x4059000000000000, "100"},
      {0x40f86a0000000000, "1e+05"},  // shorter than 100000
      {0x3f50624dd2f1a9fc, "0.001"},  // as long as 1e-03: fixed wins the tie
      {0x3f1a36e2eb1c432d, "1e-04"},
      {0x4341c37937e08000, "1e+16"},
      {0x4340000000000000, "9007199254740992"},
      {0x441ac53a7e04bcda, "123456789012345683968"},  // every digit before the point
      {0x44b52d02c7e14af6, "1e+23"},
      {0x7ff0000000000000, "inf"},
      {0xfff0000000000000, "-inf"},
      {0x7ff8000000000000, "nan"},
      {0xfff8000000000000, "-nan"},
      {0x7ff0000000000001, "nan"},  // a signalling NaN's payload is not text
      {0x7ff4000000000000, "nan"},
      {0xfff0000000000001, "-nan"},
  };
  for (const PrintCase& c : kCases) {
    EXPECT_EQ(Print(DoubleOfBits(c.bits)), c.text) << std::hex << c.bits;
  }
}

struct ReadCase {
  const char* text;
  std::errc ec;
  size_t used;
  uint64_t bits;  // the value left as it was (12345.0) on an error
};

constexpr uint64_t kUntouched = 0x40c81c8000000000;

TEST(DoubleText, ReadsTheEdgeCasesAsTheLibraryDoes) {
  const ReadCase kCases[] = {
      {"0", std::errc(), 1, 0x0000000000000000},
      {"-0.0", std::errc(), 4, 0x8000000000000000},
      {"0e999999", std::errc(), 8, 0x0000000000000000},
      {"1.5", std::errc(), 3, 0x3ff8000000000000},
      {".5", std::errc(), 2, 0x3fe0000000000000},
      {"1.", std::errc(), 2, 0x3ff0000000000000},
      {"1e", std::errc(), 1, 0x3ff0000000000000},
      {"1e+", std::errc(), 1, 0x3ff0000000000000},
      {"2E3x", std::errc(), 3, 0x409f400000000000},
      {"0.1", std::errc(), 3, 0x3fb999999999999a},
      {"9007199254740993", std::errc(), 16, 0x4340000000000000},  // a tie, to even
      {"9007199254740995", std::errc(), 16, 0x4340000000000002},
      {"9007199254740993.0000000000000000000000000000001", std::errc(), 48, 0x4340000000000001},
      {"5e-324", std::errc(), 6, 0x0000000000000001},
      {"3e-324", std::errc(), 6, 0x0000000000000001},
      {"2.4703282292062328e-324", std::errc(), 23, 0x0000000000000001},
      {"2.2250738585072011e-308", std::errc(), 23, 0x000fffffffffffff},
      {"2.2250738585072014e-308", std::errc(), 23, 0x0010000000000000},
      {"1.7976931348623157e308", std::errc(), 22, 0x7fefffffffffffff},
      {"1.7976931348623158e308", std::errc(), 22, 0x7fefffffffffffff},
      // Out of range: too large, and nearer zero than the smallest subnormal
      // (a tie included, which rounds to the even zero).
      {"1.7976931348623159e308", std::errc::result_out_of_range, 22, kUntouched},
      {"1e400", std::errc::result_out_of_range, 5, kUntouched},
      {"2.4703282292062327e-324", std::errc::result_out_of_range, 23, kUntouched},
      {"1e-400", std::errc::result_out_of_range, 6, kUntouched},
      {"-", std::errc::invalid_argument, 0, kUntouched},
      {".", std::errc::invalid_argument, 0, kUntouched},
      {"e5", std::errc::invalid_argument, 0, kUntouched},
  };
  for (const ReadCase& c : kCases) {
    const ReadResult r = Read(c.text);
    EXPECT_EQ(r.ec, c.ec) << c.text;
    EXPECT_EQ(r.bits, c.ec == std::errc() ? c.bits : kUntouched) << c.text;
    EXPECT_EQ(r.used, c.used) << c.text;
  }
}

// Random doubles: every bit pattern, and finite values of few digits near
// one, where the fixed notation and the ties between the forms lie.
double RandomDouble(std::mt19937_64& random, int shape) {
  if (shape == 0) return DoubleOfBits(random());
  const double few = static_cast<double>(random() % 100000000) /
                     std::pow(10.0, static_cast<double>(random() % 12));
  return std::ldexp(few, static_cast<int>(random() % 160) - 80);
}

constexpr int kSeeds = 4;

// The sanitizers make big-integer arithmetic some hundred times slower:
// there a fiftieth of the rounds, the same kinds of value.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRoundsDivisor = 50;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kRoundsDivisor = 50;
#else
constexpr int kRoundsDivisor = 1;
#endif
#else
constexpr int kRoundsDivisor = 1;
#endif

class DoubleTextRandom : public testing::TestWithParam<int> {};

// Printed text reads back to the same bits on every platform.
TEST_P(DoubleTextRandom, EveryPrintReadsBack) {
  std::mt19937_64 random(static_cast<uint64_t>(GetParam()));
  for (int i = 0; i < 200000 / kRoundsDivisor; ++i) {
    const double value = RandomDouble(random, i % 2);
    if (std::isnan(value)) continue;
    const std::string text = Print(value);
    const ReadResult r = Read(text);
    ASSERT_EQ(r.ec, std::errc()) << text;
    ASSERT_EQ(r.used, text.size()) << text;
    ASSERT_EQ(r.bits, BitsOf(value)) << text;
  }
}

#if defined(__cpp_lib_to_chars)
// The library's own functions as the reference: 500,000 patterns per seed,
// two million in all.
TEST_P(DoubleTextRandom, PrintsAndReadsAsTheLibrary) {
  std::mt19937_64 random(1000 + static_cast<uint64_t>(GetParam()));
  for (int i = 0; i < 500000 / kRoundsDivisor; ++i) {
    const double value = RandomDouble(random, i % 4 == 0 ? 1 : 0);
    char expected[64];
    const auto printed = std::to_chars(expected, expected + sizeof expected, value);
    const std::string text(expected, printed.ptr);
    ASSERT_EQ(Print(value), text) << std::hex << BitsOf(value);
    if (std::isnan(value)) continue;
    const ReadResult r = Read(text);
    ASSERT_EQ(r.ec, std::errc()) << text;
    ASSERT_EQ(r.used, text.size()) << text;
    ASSERT_EQ(r.bits, BitsOf(value)) << text;
#if !defined(_WIN32)
    // MinGW's from_chars does not read back all that its to_chars prints
    // (9.91620809388296e+24 comes back one bit low), so it is no reference.
    double reference = 0;
    std::from_chars(text.data(), text.data() + text.size(), reference);
    ASSERT_EQ(r.bits, BitsOf(reference)) << text;
#endif
  }
}

// Texts of more digits than any double needs, and exponents far out: the
// library's reading of them.
TEST_P(DoubleTextRandom, ReadsLongTextsAsTheLibrary) {
  std::mt19937_64 random(2000 + static_cast<uint64_t>(GetParam()));
  for (int i = 0; i < 20000 / kRoundsDivisor; ++i) {
    std::string text = random() % 2 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 40);
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    if (random() % 2 == 0) text.insert(text.size() - random() % digits, ".");
    text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
    double reference = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), reference);
    const ReadResult r = Read(text, 0.0);
    ASSERT_EQ(r.ec, read.ec) << text;
    ASSERT_EQ(r.used, static_cast<size_t>(read.ptr - text.data())) << text;
    if (read.ec == std::errc()) {
      ASSERT_EQ(r.bits, BitsOf(reference)) << text;
    }
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Seeds, DoubleTextRandom, testing::Range(0, kSeeds));

}  // namespace
