// A host may number its symbols as it likes: the file's bytes are the
// same however it does, as the table holds the symbols in the order the
// save first meets them and the value refers to them by that index.
#include <gtest/gtest.h>

#include <string>

#include "hostsim/values/symbols.h"
#include "tests/persist/persist_fixture.h"

namespace {

using hostsim::SymbolNumbering;

class SymbolNumberingTest : public PersistTest {
 protected:
  void TearDown() override {
    host.setSymbolNumbering(SymbolNumbering::kDense);
    PersistTest::TearDown();
  }

  // The bytes of a save of text made on a host numbering symbols so, and
  // the check that the file loads back as the text.
  Bytes SavedWith(SymbolNumbering numbering, const std::string& text, const char* what) {
    host.setSymbolNumbering(numbering);
    const HostValue value = Value(text);
    EXPECT_EQ(Save(value, "numbered"), error::kOk) << what;
    HostValue loaded = kVoidValue;
    EXPECT_EQ(Load(&loaded, "numbered"), error::kOk) << what;
    EXPECT_TRUE(host.equal(loaded, value)) << what;
    host.release(loaded);
    return FileBytes("numbered");
  }
};

// A property list of `keys` symbols, each also met again in a list of its
// entry and in a list at the end: new symbols beyond the first table by
// number, and many found again.
std::string SymbolsText(int keys) {
  std::string text = "[";
  std::string again = "[";
  for (int i = 0; i < keys; ++i) {
    const std::string name = "#sym" + std::to_string(i);
    text += name + ": [" + name + ", " + std::to_string(i) + "], ";
    again += name + (i + 1 < keys ? ", " : "");
  }
  return text + "#again: " + again + "]]";
}

TEST_F(SymbolNumberingTest, BytesAreTheSameHoweverTheHostNumbersSymbols) {
  struct Case {
    const char* what;
    SymbolNumbering numbering;
  };
  const Case cases[] = {
      {"every fourth number", SymbolNumbering::kStride4},
      {"halves equal, one chain for a folding hash", SymbolNumbering::kColliding},
      {"from the top of the range down", SymbolNumbering::kHuge},
      {"negative as signed numbers", SymbolNumbering::kNegative},
  };
  struct Text {
    const char* what;
    std::string text;
  };
  const Text texts[] = {
      {"one symbol", "#only"},
      {"a symbol repeated", "[#a, #a, [#a: #a], #a]"},
      {"300 symbols, each met three times", SymbolsText(300)},
      {"3,000 symbols", SymbolsText(3000)},
  };
  for (const Text& t : texts) {
    const Bytes dense = SavedWith(SymbolNumbering::kDense, t.text, t.what);
    for (const Case& c : cases) {
      const std::string what = std::string(t.what) + ", " + c.what;
      EXPECT_EQ(hexBytes(SavedWith(c.numbering, t.text, what.c_str())), hexBytes(dense)) << what;
    }
  }
}

// The numbers change between saves on one host, each save's lookup built
// afresh: nothing of an earlier save's numbers is kept.
TEST_F(SymbolNumberingTest, NumbersChangingBetweenSaves) {
  const std::string text = SymbolsText(500);
  const Bytes dense = SavedWith(SymbolNumbering::kDense, text, "dense");
  const SymbolNumbering order[] = {SymbolNumbering::kHuge,     SymbolNumbering::kStride4,
                                   SymbolNumbering::kDense,    SymbolNumbering::kColliding,
                                   SymbolNumbering::kNegative, SymbolNumbering::kHuge};
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(hexBytes(SavedWith(order[i], text, "changed")), hexBytes(dense)) << "save " << i;
  }
}

}  // namespace
