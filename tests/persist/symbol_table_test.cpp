// The symbol table of a save: indices in first-met order, the entries as
// the file holds them, geometric growth, and its refusals.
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
    op_->FreeState();
    op_->symbols.count = 0;
  }
  SymbolTable& table() { return op_->symbols; }

  std::unique_ptr<Operation> op_;
};

// The index doubles when it fills and the table's bytes take a new chunk,
// so the host is asked for memory a number of times that grows with the
// logarithm of the symbols or their bytes, never once per symbol or per few.
TEST_F(SymbolTableTest, GrowsGeometrically) {
  host.log().enable(false);
  const std::vector<HostSymbol> symbols = Symbols(60000, "symbol_");
  host.log().enable(true);
  host.log().clear();
  for (int i = 0; i < 60000; ++i) {
    uint16_t index = 0xFFFF;
    ASSERT_EQ(Index(symbols[i], &index), error::kOk);
    ASSERT_EQ(index, i);
  }
  // The index: 64 slots doubled to 131,072 (12 new handles, 11 old ones
  // freed). The entries: chunks that never grow or move, of 4, 8, 16 and
  // 32 KiB, then 64 KiB each, as many as their bytes need.
  uint64_t room = 0;
  size_t chunks = 0;
  for (uint32_t bytes = 4096; room < table().entries.size(); bytes = std::min(bytes * 2, 65536u)) {
    room += bytes - 64;  // less the chunk's head and the end that an entry did not fit
    ++chunks;
  }
  EXPECT_EQ(host.log().matching("memory.NewHandle").size(), 12u + chunks);
  EXPECT_TRUE(host.log().matching("memory.ResizeHandle").empty());
  EXPECT_EQ(host.log().matching("memory.FreeHandle").size(), 11u);
  EXPECT_EQ(table().count, 60000u);
}

// Each new symbol's entry is its length with the zero byte, then its name
// in Mac Roman and the zero byte, in the order first met.
TEST_F(SymbolTableTest, EntriesHoldTheNamesAsTheFileDoes) {
  uint16_t index = 0;
  ASSERT_EQ(Index(Symbol("a"), &index), error::kOk);
  ASSERT_EQ(Index(Symbol("caf\xe9"), &index), error::kOk);
  ASSERT_EQ(Index(Symbol("a"), &index), error::kOk);
  Bytes entries;
  table().entries.EachPiece([&](const uint8_t* bytes, uint32_t count) {
    entries.insert(entries.end(), bytes, bytes + count);
    return error::kOk;
  });
  EXPECT_EQ(entries, bytesFromHex("0002 6100"           // "a"
                                  "0005 6361668E 00"))  // "café", 0xE9 as Mac Roman 0x8E
      << hexBytes(entries);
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
    int nth;       // which call of op fails
    int atSymbol;  // 1-based: the symbol that needs the memory
  };
  const Case cases[] = {
      {"memory.NewHandle", 1, 1},   // the entries' first 4 KiB
      {"memory.NewHandle", 2, 1},   // the index's first slots
      {"memory.NewHandle", 3, 33},  // the index doubled: more than half full
  };
  for (const Case& c : cases) {
    SetUpFresh();
    const std::vector<HostSymbol> symbols = Symbols(c.atSymbol);
    host.faults().failOn(c.op, c.nth);
    for (int i = 0; i < c.atSymbol; ++i) {
      uint16_t index;
      EXPECT_EQ(Index(symbols[i], &index), i + 1 == c.atSymbol ? error::kMemory : error::kOk)
          << c.op << " " << c.nth << " at " << i;
    }
    host.faults().clear();
  }
}

TEST_F(SymbolTableTest, EntriesThatCannotGrowAnswer9000) {
  // 62-character names take 65 bytes each: the 63rd no longer fits the
  // first chunk's 4 KiB with its head. The host's new handles: the first
  // chunk, the index of 64 slots, of 128 slots, then the second chunk.
  const std::vector<HostSymbol> symbols = Symbols(63, std::string(60, 'n'));
  host.faults().failOn("memory.NewHandle", 4);
  uint16_t index;
  for (int i = 0; i < 62; ++i) ASSERT_EQ(Index(symbols[i], &index), error::kOk) << i;
  EXPECT_EQ(Index(symbols[62], &index), error::kMemory);
  EXPECT_EQ(table().count, 62u);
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
