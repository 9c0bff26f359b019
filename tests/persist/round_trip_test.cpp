// Values of every storable kind, saved and loaded back equal, and saved
// again to the same bytes.
#include <gtest/gtest.h>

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

}  // namespace
