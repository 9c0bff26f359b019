// The symbol table of a save: indices in first-met order, the block grown
// in steps of 25 entries, and its refusals.
#include "persist/symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "persist/operation.h"
#include "tests/persist/persist_fixture.h"

namespace {

class SymbolTableTest : public PersistTest {
 protected:
  void SetUp() override {
    PersistTest::SetUp();
    op_ = std::make_unique<Operation>(services());
  }
  void TearDown() override {
    SetUpFresh();
    op_.reset();
    PersistTest::TearDown();
  }

  HostSymbol Symbol(const std::string& name) {
    HostSymbol s = 0;
    host.values()->InternSymbol(name.c_str(), &s);
    return s;
  }
  std::vector<HostSymbol> Symbols(int n, const std::string& prefix = "s") {
    std::vector<HostSymbol> out;
    for (int i = 0; i < n; ++i) out.push_back(Symbol(prefix + std::to_string(i)));
    return out;
  }
  ErrorCode Index(HostSymbol s, uint16_t* index) { return SymbolToIndex(*op_, index, s); }
  // An empty table again, as a save starts it.
  void SetUpFresh() {
    SymbolTable& t = op_->symbols;
    if (t.table != nullptr) host.memory()->FreeHandle(t.table);
    t.table = nullptr;
    t.count = 0;
    t.capacity = 0;
    t.lookup.Clear(host.memory());
  }
  SymbolTable& table() { return op_->symbols; }

  std::unique_ptr<Operation> op_;
};

TEST_F(SymbolTableTest, GrowsInStepsOf25Entries) {
  const std::vector<HostSymbol> symbols = Symbols(51);
  host.log().clear();
  for (int i = 0; i < 51; ++i) {
    uint16_t index = 0xFFFF;
    ASSERT_EQ(Index(symbols[i], &index), error::kOk);
    EXPECT_EQ(index, i);
  }
  // The index beside the block starts at 64 slots and doubles when half
  // full.
  EXPECT_EQ(host.log().matching("memory."),
            (std::vector<std::string>{"memory.NewHandle(512)", "memory.NewHandle(100)",
                                      "memory.ResizeHandle(200)", "memory.NewHandle(1024)",
                                      "memory.FreeHandle()", "memory.ResizeHandle(300)"}));
  EXPECT_EQ(table().count, 51u);
  EXPECT_EQ(table().capacity, 75u);
  // The block moved on every resize; it still holds every symbol in order.
  for (uint16_t i = 0; i < 51; ++i) EXPECT_EQ(IndexToSymbol(*op_, i), symbols[i]);
}

// The indices are exactly those of a search of the table from entry 0: the
// position at which the symbol was first met.
TEST_F(SymbolTableTest, IndicesAreTheOrderOfFirstMeeting) {
  const std::vector<HostSymbol> pool = Symbols(300);
  std::mt19937 rng(7);
  std::vector<HostSymbol> order;
  for (int i = 0; i < 3000; ++i) order.push_back(pool[rng() % pool.size()]);

  std::vector<HostSymbol> firstMet;
  for (HostSymbol s : order) {
    uint16_t index = 0xFFFF;
    ASSERT_EQ(Index(s, &index), error::kOk);
    const auto at = std::find(firstMet.begin(), firstMet.end(), s);
    if (at == firstMet.end()) {
      EXPECT_EQ(index, firstMet.size());
      firstMet.push_back(s);
    } else {
      EXPECT_EQ(index, at - firstMet.begin());
    }
  }
  EXPECT_EQ(table().count, firstMet.size());
}

TEST_F(SymbolTableTest, MemoryRefusedAnswers9000) {
  struct Case {
    const char* op;
    int atSymbol;  // 1-based: the symbol whose entry needs the memory
  };
  for (const Case& c : {Case{"memory.NewHandle", 1}, Case{"memory.ResizeHandle", 26}}) {
    SetUpFresh();
    const std::vector<HostSymbol> symbols = Symbols(c.atSymbol);
    host.faults().failOn(c.op, 1);
    for (int i = 0; i < c.atSymbol; ++i) {
      uint16_t index;
      EXPECT_EQ(Index(symbols[i], &index), i + 1 == c.atSymbol ? error::kMemory : error::kOk)
          << c.op << " at " << i;
    }
  }
}

TEST_F(SymbolTableTest, The65537thDistinctSymbolIsRefused) {
  host.log().enable(false);
  const std::vector<HostSymbol> symbols = Symbols(65537);
  uint16_t index = 0;
  for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(Index(symbols[i], &index), error::kOk);
  EXPECT_EQ(index, 65535);
  EXPECT_EQ(Index(symbols[65536], &index), error::kFromLingo);
  EXPECT_EQ(table().count, 65536u);
  // Known symbols still answer.
  EXPECT_EQ(Index(symbols[1234], &index), error::kOk);
  EXPECT_EQ(index, 1234);
}

TEST_F(SymbolTableTest, ANameLongerThan62CharactersIsRefusedAsItEnters) {
  uint16_t index = 0;
  EXPECT_EQ(Index(Symbol(std::string(62, 'x')), &index), error::kOk);
  EXPECT_EQ(Index(Symbol(std::string(63, 'y')), &index), error::kFromLingo);
  EXPECT_EQ(table().count, 1u);
}

}  // namespace
