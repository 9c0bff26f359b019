// Values of every storable kind, saved and loaded back equal, and saved
// again to the same bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/persist/persist_fixture.h"

namespace {

using RoundTrip = PersistTest;

TEST_F(RoundTrip, EveryStorableKindNestedWithEveryUpperByte) {
  std::string upper;
  for (int b = 0x80; b <= 0xFF; ++b) upper += static_cast<char>(b);
  // Names of at most 62 characters: the upper half in three symbols.
  const std::string names[] = {upper.substr(0, 62), upper.substr(62, 62), upper.substr(124)};

  HostValue value = Value(
      "[#a: 1, \"k\": [-2147483648, 2147483647, 0.1, -0.0, inf, \"\", VOID, #a], "
      "3: [#p: point(-1, 2), #r: rect(1, -2, 3, -4), #m5: media5(x\"00ff80\"), "
      "#m20: media20(x\"\"), #p11: pair11(4294967295, 0), #s12: short12(-32768), "
      "#s16: short16(32767), #s17: short17(0), #q18: quad18(x\"deadbeef\"), "
      "#d19: double19(-2.5), #empty: [[], [:], [[[]]]]]]");
  HostValue text = Held(host.makeString(upper));
  ASSERT_EQ(host.lists()->AddProperty(&value, &text, &text), kStatusOk);
  for (const std::string& name : names) {
    HostSymbol symbol = 0;
    host.values()->InternSymbol(name.c_str(), &symbol);
    HostValue sym;
    host.values()->MakeSymbolValue(symbol, &sym);
    ASSERT_EQ(host.lists()->AddProperty(&value, &sym, &text), kStatusOk);
  }

  ASSERT_EQ(Save(value), error::kOk);
  const Bytes first = FileBytes();
  HostValue loaded;
  ASSERT_EQ(Load(&loaded), error::kOk);
  EXPECT_TRUE(host.equal(loaded, value)) << host.print(loaded) << "\n" << host.print(value);
  ASSERT_EQ(Save(loaded, "again"), error::kOk);
  EXPECT_EQ(hexBytes(FileBytes("again")), hexBytes(first));
  host.release(loaded);
}

TEST_F(RoundTrip, ValuesOnTheirOwn) {
  const char* const values[] = {
      "VOID",
      "0",
      "-1",
      "1e+300",
      "nan",
      "-inf",
      "\"a\\nb\\t\\\"c\\\"\"",
      "#Mixed_Case",
      "symbol(\"two words\")",
      "[]",
      "[:]",
      "[[1], [2, [3]]]",
      "[\"x\": [#y: [:]]]",
      "media5(x\"\")",
      "media20(x\"0001\")",
  };
  for (const char* text : values) {
    ASSERT_EQ(Save(text), error::kOk) << text;
    HostValue loaded;
    ASSERT_EQ(Load(&loaded), error::kOk) << text;
    EXPECT_TRUE(host.equal(loaded, Value(text))) << text << " came back as " << host.print(loaded);
    host.release(loaded);
  }
}

// Floats keep every bit: signalling and quiet NaNs with their payloads,
// both zeros, the smallest subnormal, infinities. A double that passes
// through the 32-bit x87 unit on the way would come back quieted.
TEST_F(RoundTrip, FloatsKeepEveryBit) {
  const uint64_t patterns[] = {
      0x7FF0000000000001ull,  // signalling NaN
      0xFFF4000000000ABCull,  // negative signalling NaN with a payload
      0x7FF8000000000123ull,  // quiet NaN with a payload
      0x8000000000000000ull,  // -0.0
      0x0000000000000001ull,  // smallest subnormal
      0x7FF0000000000000ull,  // infinity
      0x3FF0000000000001ull,  // one and a bit
  };
  for (uint64_t bits : patterns) {
    double number;
    std::memcpy(&number, &bits, sizeof number);
    HostValue pair[2];
    ASSERT_EQ(host.values()->MakeFloatValue(number, &pair[0]), kStatusOk);
    ASSERT_EQ(host.doubleValues()->MakeType19Value(number, &pair[1]), kStatusOk);
    for (HostValue& made : pair) {
      double stored = 0;
      if (&made == &pair[0]) {
        host.values()->ValueToFloat(&made, &stored);
      } else {
        host.doubleValues()->GetType19Value(&made, &stored);
      }
      uint64_t storedBits;
      std::memcpy(&storedBits, &stored, sizeof storedBits);
      ASSERT_EQ(storedBits, bits) << std::hex << bits << ": the host itself changed it";
      const HostValue value = Held(made);
      ASSERT_EQ(Save(value), error::kOk) << std::hex << bits;
      HostValue loaded;
      ASSERT_EQ(Load(&loaded), error::kOk) << std::hex << bits;
      EXPECT_TRUE(host.equal(loaded, value))
          << std::hex << bits << " came back as " << host.print(loaded);
      host.release(loaded);
    }
  }
}

}  // namespace
