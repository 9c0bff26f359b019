// The symbol table of a save: indices in first-met order, the entries as
// the file holds them, geometric growth, and its refusals.
#include "persist/symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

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

// The lookup doubles when it fills and the table's bytes take a new chunk,
// so the host is asked for memory a number of times that grows with the
// logarithm of the symbols or their bytes, never once per symbol or per few.
TEST_F(SymbolTableTest, GrowsGeometrically) {
  struct Case {
    const char* numbers;
    hostsim::SymbolNumbering numbering;
    int fillers;           // symbols the host numbers between two of the table's
    size_t lookupHandles;  // made for the lookup
    size_t lookupFreed;    // of them, given back as it grew
  };
  const Case cases[] = {
      // First, while the host has numbers left for this numbering: the
      // first symbol in the table by number (the lookup's own first 128
      // numbers), the rest in open addressing, 64 slots doubled to 131,072.
      {"colliding", hostsim::SymbolNumbering::kColliding, 0, 12, 11},
      // Dense: the table by number, its own 128 numbers doubled to 65,536
      // in the host's memory.
      {"dense", hostsim::SymbolNumbering::kDense, 0, 9, 8},
      // Four apart, always within four times the symbols met: the table by
      // number, doubling from its own 128 to 262,144 numbers.
      {"stride4", hostsim::SymbolNumbering::kStride4, 0, 11, 10},
      // Five apart: the own table of 128 numbers holds the first few; the
      // rest go to open addressing, 64 slots doubled to 131,072.
      {"sparse", hostsim::SymbolNumbering::kDense, 4, 12, 11},
  };
  for (const Case& c : cases) {
    SetUpFresh();
    host.setSymbolNumbering(c.numbering);
    host.log().enable(false);
    std::vector<HostSymbol> symbols;
    for (int i = 0; i < 60000; ++i) {
      symbols.push_back(Symbol(std::string(c.numbers) + "_" + std::to_string(i)));
      for (int f = 0; f < c.fillers; ++f) Symbol("filler_" + std::to_string(i * 8 + f));
    }
    host.log().enable(true);
    host.log().clear();
    for (int i = 0; i < 60000; ++i) {
      uint16_t index = 0xFFFF;
      ASSERT_EQ(Index(symbols[i], &index), error::kOk) << c.numbers;
      ASSERT_EQ(index, i) << c.numbers;
    }
    // The entries: chunks that never grow or move, of 4, 8, 16 and 32 KiB,
    // then 64 KiB each, as many as their bytes need.
    uint64_t room = 0;
    size_t chunks = 0;
    for (uint32_t bytes = 4096; room < table().entries.size();
         bytes = std::min(bytes * 2, 65536u)) {
      room += bytes - 64;  // less the chunk's head and the end that an entry did not fit
      ++chunks;
    }
    EXPECT_EQ(host.log().matching("memory.NewHandle").size(), c.lookupHandles + chunks)
        << c.numbers;
    EXPECT_TRUE(host.log().matching("memory.ResizeHandle").empty()) << c.numbers;
    EXPECT_EQ(host.log().matching("memory.FreeHandle").size(), c.lookupFreed) << c.numbers;
    EXPECT_EQ(table().count, 60000u) << c.numbers;
  }
  host.setSymbolNumbering(hostsim::SymbolNumbering::kDense);
}

// Each new symbol's entry is its length with the zero byte, then its name
// in Mac Roman and the zero byte, in the order first met.
TEST_F(SymbolTableTest, EntriesHoldTheNamesAsTheFileDoes) {
  uint16_t index = 0;
  ASSERT_EQ(Index(Symbol("a"), &index), error::kOk);
  ASSERT_EQ(Index(Symbol("caf\xe9"), &index), error::kOk);
  ASSERT_EQ(Index(Symbol("a"), &index), error::kOk);
  FinishEntries(table());  // the last new name is counted once the symbols are in
  Bytes entries;
  table().entries.EachPiece([&](const uint8_t* bytes, uint32_t count) {
    entries.insert(entries.end(), bytes, bytes + count);
    return error::kOk;
  });
  EXPECT_EQ(entries, bytesFromHex("0002 6100"           // "a"
                                  "0005 6361668E 00"))  // "café", 0xE9 as Mac Roman 0x8E
      << hexBytes(entries);
}

// A name is counted in the entries once the next new name comes or the
// symbols are in; a refused name between two others leaves no trace.
TEST_F(SymbolTableTest, ARefusedNameLeavesTheEntriesBeforeAndAfterIt) {
  uint16_t index = 0;
  ASSERT_EQ(Index(Symbol("a"), &index), error::kOk);
  EXPECT_EQ(Index(Symbol(std::string(63, 'n')), &index), error::kFromLingo);
  ASSERT_EQ(Index(Symbol("b\xe9"), &index), error::kOk);
  EXPECT_EQ(index, 1);
  FinishEntries(table());
  FinishEntries(table());  // once is enough: nothing more is counted
  Bytes entries;
  table().entries.EachPiece([&](const uint8_t* bytes, uint32_t count) {
    entries.insert(entries.end(), bytes, bytes + count);
    return error::kOk;
  });
  EXPECT_EQ(hexBytes(entries), hexBytes(bytesFromHex("0002 6100 0003 628E00")));
  EXPECT_EQ(table().count, 2u);
}

// Every length a name may have, plain and with a letter to convert at its
// first or last byte: the entry holds exactly the name and its zero byte,
// converted where a byte needs it, however the name falls on the words the
// length is measured in.
TEST_F(SymbolTableTest, EntriesOfEveryLengthAndWhereALetterNeedsConverting) {
  Bytes expected;
  std::set<std::string> seen;
  for (uint32_t length = 1; length <= 62; ++length) {
    for (int accent : {-1, 0, static_cast<int>(length) - 1}) {
      std::string name(length, 'q');
      if (accent >= 0) name[accent] = '\xe9';  // Mac Roman 0x8E
      if (!seen.insert(name).second) continue;
      uint16_t index = 0;
      ASSERT_EQ(Index(Symbol(name), &index), error::kOk) << length << " " << accent;
      expected.push_back(0);
      expected.push_back(static_cast<uint8_t>(length + 1));
      for (char c : name) expected.push_back(c == '\xe9' ? 0x8E : static_cast<uint8_t>(c));
      expected.push_back(0);
    }
  }
  FinishEntries(table());
  Bytes entries;
  table().entries.EachPiece([&](const uint8_t* bytes, uint32_t count) {
    entries.insert(entries.end(), bytes, bytes + count);
    return error::kOk;
  });
  EXPECT_EQ(hexBytes(entries), hexBytes(expected));
}

// With a top property list's keys announced, the lookup is made for all of
// them once the first symbols show how far apart the host numbers them:
// the table by number grows to the keys' end in one step, and a host
// whose numbers leap far past the others goes to open addressing at its
// second symbol rather than to a table by number that would hold two.
TEST_F(SymbolTableTest, AnnouncedKeysSizeTheLookupOnceTheirSpacingShows) {
  constexpr uint32_t kKeys = 40000;
  struct Case {
    const char* numbers;
    uint32_t first;
    uint32_t apart;
    uint64_t bytes;  // of the host's memory, the lookup's own 128 numbers aside
  };
  const Case cases[] = {
      {"dense", 1000, 1, uint64_t{kKeys} * 4},
      {"four apart", 1000, 4, uint64_t{kKeys} * 4 * 4},
      // The second number lies within four numbers a key of the first but
      // the keys would reach far beyond: 131,072 slots of 8 bytes.
      {"65,537 apart", 0, 65537, 131072 * 8},
  };
  for (const Case& c : cases) {
    SymbolLookup lookup;
    lookup.ReserveFor(kKeys);
    host.log().clear();
    for (uint32_t i = 0; i < kKeys; ++i) {
      ASSERT_TRUE(lookup.Add(host.memory(), c.first + i * c.apart, i)) << c.numbers << " " << i;
    }
    EXPECT_EQ(lookup.Bytes(), c.bytes) << c.numbers;
    EXPECT_EQ(host.log().matching("memory.NewHandle").size(), 1u) << c.numbers;  // made once
    for (uint32_t i = 0; i < kKeys; ++i) {
      ASSERT_EQ(lookup.Find(c.first + i * c.apart), static_cast<int32_t>(i)) << c.numbers;
    }
    EXPECT_EQ(lookup.Find(c.first + kKeys * c.apart), -1) << c.numbers;
    lookup.Clear(host.memory());
  }
}

// The indices are exactly those of a search of the table from entry 0: the
// position at which the symbol was first met, whether the host numbers the
// symbols densely, sparsely, or densely at first and sparsely after.
TEST_F(SymbolTableTest, IndicesAreTheOrderOfFirstMeeting) {
  struct Case {
    const char* numbers;
    int denseFirst;  // symbols numbered one after another before the others
    int fillers;     // then symbols the host numbers between two of the pool's
  };
  const Case cases[] = {
      {"dense", 300, 0},
      {"sparse", 0, 9},
      {"mixed", 100, 3},
  };
  for (const Case& c : cases) {
    SetUpFresh();
    std::vector<HostSymbol> pool;
    for (int i = 0; i < 300; ++i) {
      pool.push_back(Symbol(std::string(c.numbers) + std::to_string(i)));
      if (i < c.denseFirst) continue;
      for (int f = 0; f < c.fillers; ++f)
        Symbol(std::string(c.numbers) + "_filler" + std::to_string(i * 10 + f));
    }
    std::mt19937 rng(7);
    std::vector<HostSymbol> order;
    for (int i = 0; i < 3000; ++i) order.push_back(pool[rng() % pool.size()]);

    std::vector<HostSymbol> firstMet;
    for (HostSymbol s : order) {
      uint16_t index = 0xFFFF;
      ASSERT_EQ(Index(s, &index), error::kOk) << c.numbers;
      const auto at = std::find(firstMet.begin(), firstMet.end(), s);
      if (at == firstMet.end()) {
        EXPECT_EQ(index, firstMet.size()) << c.numbers;
        firstMet.push_back(s);
      } else {
        EXPECT_EQ(index, at - firstMet.begin()) << c.numbers;
      }
    }
    EXPECT_EQ(table().count, firstMet.size()) << c.numbers;
  }
}

TEST_F(SymbolTableTest, MemoryRefusedAnswers9000) {
  struct Case {
    const char* what;
    int fillers;  // symbols the host numbers between two of the table's
    int nth;      // which new handle fails
    // The symbol that needs the memory, 1-based; 0: the first numbered 128
    // or more after the first, plus `after`.
    int atSymbol;
    int after = 0;
  };
  const Case cases[] = {
      // The lookup's first table of 128 numbers is its own: no handle.
      {"the entries' first 4 KiB", 0, 1, 1},
      {"the table by number doubled", 0, 2, 0},
      // Ten apart: the table of 128 numbers holds the first 13.
      {"the first slots", 9, 2, 0},
      {"the slots doubled: more than half full", 9, 3, 0, 32},
  };
  int made = 0;
  for (const Case& c : cases) {
    SetUpFresh();
    std::vector<HostSymbol> symbols;
    int atSymbol = c.atSymbol;
    for (int i = 0; atSymbol == 0 || i < atSymbol; ++i) {
      symbols.push_back(Symbol("m" + std::to_string(made++)));
      for (int f = 0; f < c.fillers; ++f) Symbol("m" + std::to_string(made++));
      if (atSymbol == 0 && symbols.back() - symbols.front() >= 128) atSymbol = i + 1 + c.after;
    }
    host.faults().failOn("memory.NewHandle", c.nth);
    for (int i = 0; i < atSymbol; ++i) {
      uint16_t index;
      EXPECT_EQ(Index(symbols[i], &index), i + 1 == atSymbol ? error::kMemory : error::kOk)
          << c.what << " at " << i;
    }
    host.faults().clear();
    EXPECT_EQ(table().count, static_cast<uint32_t>(atSymbol - 1)) << c.what;
  }
}

TEST_F(SymbolTableTest, EntriesThatCannotGrowAnswer9000) {
  // 62-character names take 65 bytes each: the 63rd no longer fits the
  // first chunk's 4 KiB with its head. The host's new handles: the first
  // chunk, then the second (the lookup's table of 128 numbers is its own).
  const std::vector<HostSymbol> symbols = Symbols(63, std::string(60, 'n'));
  ASSERT_LT(symbols.back() - symbols.front(), 128u);
  host.faults().failOn("memory.NewHandle", 2);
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
