// Files from anywhere: every length field at its boundaries, the refusals
// of damaged records, every truncation of valid files and flipped bytes.
// A damaged file answers a code; nothing is read or asked for beyond what
// the file holds, and nothing is left behind.
#include <gtest/gtest.h>

#include <set>

#include "persist/saved_value_format.h"
#include "tests/persist/persist_fixture.h"

namespace {

using namespace persist_test;

class DamagedFiles : public PersistTest {
 protected:
  // Loads file and expects the code (and, on success, the value).
  void Check(const Bytes& file, ErrorCode expected, const char* loadsAs = nullptr) {
    PutFile(file);
    host.log().clear();
    if (expected == error::kOk) {
      ExpectLoads(loadsAs);
    } else {
      ExpectRefused(expected);
    }
    EXPECT_LE(LargestHandle(), file.size()) << "no handle beyond what the file holds";
  }

  uint64_t LargestHandle() {
    uint64_t largest = 0;
    for (const std::string& line : host.log().matching("memory.NewHandle(")) {
      largest = std::max<uint64_t>(largest, std::stoull(line.substr(line.find('(') + 1)));
    }
    return largest;
  }
};

// The boundaries of a length: 0, 1, the bytes left, one more, and the
// largest numbers.
struct Boundary {
  uint32_t value;
  ErrorCode expected;
  const char* loadsAs = nullptr;
};

TEST_F(DamagedFiles, StringLength) {
  // "x": length 2, 2 bytes left before the table; on its own, its length
  // at offset 16, and as a list's entry, which the list's loop reads, at 22.
  struct Placement {
    const char* record;
    uint32_t lengthAt;
    const char* loadsAs;
  };
  const Placement placements[] = {
      {"00000003 00000002 7800", 16, "\"x\""},
      {"00000007 0001 00000003 00000002 7800", 22, "[\"x\"]"},
  };
  for (const Placement& p : placements) {
    const Bytes file = SavedFile(bytesFromHex(p.record));
    const Boundary cases[] = {
        {0, error::kRead},                              // not even the zero byte
        {1, error::kRead},                              // "x" without its zero byte
        {2, error::kOk, p.loadsAs}, {3, error::kRead},  // beyond the table's position
        {0x7FFFFFFF, error::kRead}, {0xFFFFFFFF, error::kRead},
    };
    for (const Boundary& c : cases) {
      SCOPED_TRACE(std::string(p.record) + " " + std::to_string(c.value));
      Check(With32(file, p.lengthAt, c.value), c.expected, c.loadsAs);
    }
  }
}

// The table position of a file without symbols is the only word for where
// the file ends; a file that claims more than it holds is found out before
// a handle of that size is asked for, and a value that it cannot hold is a
// read failure.
TEST_F(DamagedFiles, StringLengthWithATablePositionToMatch) {
  const Bytes file = SavedFile(bytesFromHex("00000003 00000002 7800"));
  const Boundary cases[] = {
      {1, error::kRead},  // "x" without its zero byte
      {2, error::kOk, "\"x\""},
      {3, error::kRead},           // the file ends a byte early
      {0x7FFFFFFF, error::kRead},  // far beyond the file
  };
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.value);
    Check(With32(With32(file, 16, c.value), 4, 20 + c.value), c.expected, c.loadsAs);
  }
}

TEST_F(DamagedFiles, HandleLengths) {
  for (const char* code : {"00000005", "00000014"}) {
    const std::string kind = code[7] == '5' ? "media5" : "media20";
    // Two bytes at offset 20; the length at 16.
    const Bytes file = SavedFile(bytesFromHex(std::string(code) + "00000002 0A0B"));
    const Boundary honest[] = {
        {0, error::kRead},  // the value would end before the table
        {1, error::kRead},          {2, error::kOk}, {3, error::kRead}, {0x7FFFFFFF, error::kRead},
        {0xFFFFFFFF, error::kRead},
    };
    for (const Boundary& c : honest) {
      SCOPED_TRACE(kind + " " + std::to_string(c.value));
      Check(With32(file, 16, c.value), c.expected, (kind + "(x\"0a0b\")").c_str());
    }
    const std::string loads[] = {kind + "(x\"\")", kind + "(x\"0a\")", kind + "(x\"0a0b\")"};
    const Boundary matching[] = {
        {0, error::kOk, loads[0].c_str()},
        {1, error::kOk, loads[1].c_str()},
        {2, error::kOk, loads[2].c_str()},
        {3, error::kRead},
        {0x7FFFFFFF, error::kRead},
        // More than a file of 32-bit positions holds.
        {0xFFFFFFFF, error::kRead},
    };
    for (const Boundary& c : matching) {
      SCOPED_TRACE(kind + " matching " + std::to_string(c.value));
      const uint32_t table = c.value > 0xFFFFFFFFu - 20 ? 0xFFFFFFFFu : 20 + c.value;
      Check(With32(With32(file, 16, c.value), 4, table), c.expected, c.loadsAs);
    }
  }
}

TEST_F(DamagedFiles, NameLength) {
  // #ab: the name's length at offset 18, 3 bytes left after it.
  const Bytes file = SavedFile(bytesFromHex("00000002 0000"), {"ab"});
  const Boundary cases[] = {
      {0, error::kRead},      {1, error::kRead},    // "a" without its zero byte
      {3, error::kOk, "#ab"}, {4, error::kRead},    // beyond the file
      {256, error::kRead},    {257, error::kRead},  // more than the name buffer holds
      {0xFFFF, error::kRead},
  };
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.value);
    Check(With16(file, 18, static_cast<uint16_t>(c.value)), c.expected, c.loadsAs);
  }
  // The largest name the buffer holds: 255 characters and the zero byte.
  const std::string longest(255, 'n');
  Check(SavedFile(bytesFromHex("00000002 0000"), {longest}), error::kOk, ("#" + longest).c_str());
}

TEST_F(DamagedFiles, SymbolCount) {
  // One name at 18; the count at offset 8.
  const Bytes file = SavedFile(bytesFromHex("00000002 0000"), {"ab"});
  const Boundary cases[] = {
      {0, error::kRead},                              // index 0 with no table
      {1, error::kOk, "#ab"},     {2, error::kRead},  // a second entry cannot fit
      {0x10000, error::kRead},                        // 65,536 entries, far beyond the file
      {0x10001, error::kRead},                        // more than 16-bit indices reach
      {0x40000000, error::kRead},                     // its table size would pass 32 bits
      {0xFFFFFFFF, error::kRead},
  };
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.value);
    Check(With32(file, 8, c.value), c.expected, c.loadsAs);
    if (c.expected != error::kOk && c.value > 0) {
      // The table's block of 4 bytes a symbol is never asked for.
      EXPECT_TRUE(
          host.log().matching("memory.NewHandle(" + std::to_string(4ull * c.value) + ")").empty());
    }
  }
}

TEST_F(DamagedFiles, TablePosition) {
  const Bytes withTable = SavedFile(bytesFromHex("00000002 0000"), {"ab"});  // table at 18
  const Boundary cases[] = {
      {0, error::kRead},  // inside the header
      {11, error::kRead},
      {15, error::kRead},  // no room for a value
      {16, error::kRead},  // the "table" begins inside the value
      {18, error::kOk, "#ab"},
      {19, error::kRead},
      {23, error::kRead},  // the file's end: no room for the entry
      // Beyond the file's end, where the stream is not set.
      {24, error::kPositionStream},
      {0x7FFFFFFF, error::kPositionStream},
      {0xFFFFFFFF, error::kPositionStream},
  };
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.value);
    Check(With32(withTable, 4, c.value), c.expected, c.loadsAs);
  }
  const Bytes noTable = SavedFile(bytesFromHex("00000006 3FF8000000000000"));  // ends at 24
  const Boundary without[] = {
      {0, error::kRead},
      {15, error::kRead},
      {16, error::kRead},  // the double would cross it
      {23, error::kRead},
      {24, error::kOk, "1.5"},
      // The value read whole, the stream is not set to a table past the end.
      {25, error::kPositionStream},
      {0xFFFFFFFF, error::kPositionStream},
  };
  for (const Boundary& c : without) {
    SCOPED_TRACE(c.value);
    Check(With32(noTable, 4, c.value), c.expected, c.loadsAs);
  }
}

TEST_F(DamagedFiles, ListCount) {
  // [VOID]: the count at offset 16, one 4-byte entry before the table.
  const Bytes file = SavedFile(bytesFromHex("00000007 0001 00000000"));
  const Boundary cases[] = {
      {0, error::kRead},  // the entry would lie between value and table
      {1, error::kOk, "[VOID]"},
      {2, error::kRead},
      {0xFFFF, error::kRead},
  };
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.value);
    Check(With16(file, 16, static_cast<uint16_t>(c.value)), c.expected, c.loadsAs);
  }
}

TEST_F(DamagedFiles, DamagedRecordsAreRefused) {
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"a name without its zero byte",
       Concat({Header(18, 1), bytesFromHex("00000002 0000 0002 6162")})},
      {"an index beyond the table", SavedFile(bytesFromHex("00000002 0001"), {"a"})},
      {"an index without a table", SavedFile(bytesFromHex("00000002 0000"))},
      {"an unstorable code's index beyond the table",
       SavedFile(bytesFromHex("00000015 0003"), {"a"})},
      {"a text without its zero byte", SavedFile(bytesFromHex("00000003 00000002 6162"))},
      {"a list entry beyond the table",
       SavedFile(bytesFromHex("00000007 0002 00000002 0000 00000002 0001"), {"a"})},
      {"a truncated property list",
       SavedFile(bytesFromHex("0000000A 0002 00000001 00000001 00000001"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Check(c.file, error::kRead);
  }
}

Bytes NestedLists(uint32_t depth) {
  Bytes record;
  record.reserve(depth * 6 + 4);
  for (uint32_t i = 0; i < depth; ++i) record.insert(record.end(), {0, 0, 0, 7, 0, 1});
  record.insert(record.end(), {0, 0, 0, 0});
  return SavedFile(record);
}

TEST_F(DamagedFiles, NestingIsBoundedAsInTheWriter) {
  host.log().enable(false);
  PutFile(NestedLists(format::kMaxNesting));
  HostValue v;
  ASSERT_EQ(Load(&v), error::kOk);
  host.release(v);
  Check(NestedLists(format::kMaxNesting + 1), error::kRead);
  // A million levels are refused at the bound, long before the stack ends.
  Check(NestedLists(1000000), error::kRead);
}

// The valid files whose every truncation and every flipped byte is loaded.
const char* const kValidValues[] = {
    "[#a: 1, #b: \"x\"]",
    "[1, 2.5, \"caf\xC3\xA9\", #sym, [[], [:]], point(1, 2), rect(1, 2, 3, 4), VOID, "
    "media5(x\"0102\"), media20(x\"03\"), short12(-1), quad18(x\"01020304\"), opaque(4)]",
    "\"just a string\"",
    "-7",
};

TEST_F(DamagedFiles, EveryTruncationAnswersACode) {
  for (const char* value : kValidValues) {
    ASSERT_EQ(Save(value), error::kOk);
    const Bytes whole = FileBytes();
    for (size_t n = 0; n < whole.size(); ++n) {
      SCOPED_TRACE(std::string(value) + " cut to " + std::to_string(n));
      const std::string before = CountsText(host.ledger().counts());
      PutFile(Bytes(whole.begin(), whole.begin() + n));
      HostValue v;
      const ErrorCode code = Load(&v);
      EXPECT_TRUE(code == error::kRead || code == error::kPositionStream) << code;
      EXPECT_EQ(v.tag, kVoidValue.tag);
      host.release(v);
      EXPECT_EQ(CountsText(host.ledger().counts()), before);
    }
  }
}

// The result codes a load of a damaged file may answer.
const std::set<ErrorCode> kDamagedCodes = {error::kOk, error::kRead, error::kFileVersion,
                                           error::kHeaderSize, error::kPositionStream};

TEST_F(DamagedFiles, EveryFlippedByteAnswersACode) {
  for (const char* value : kValidValues) {
    ASSERT_EQ(Save(value), error::kOk);
    const Bytes whole = FileBytes();
    for (size_t at = 0; at < whole.size(); ++at) {
      for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0x01}, uint8_t{0x80}}) {
        SCOPED_TRACE(std::string(value) + " flipped at " + std::to_string(at));
        const std::string before = CountsText(host.ledger().counts());
        PutFile(Flipped(whole, at, mask));
        host.log().clear();
        HostValue v;
        const ErrorCode code = Load(&v);
        EXPECT_TRUE(kDamagedCodes.count(code)) << code;
        if (code != error::kOk) {
          EXPECT_EQ(v.tag, kVoidValue.tag);
        }
        host.release(v);
        EXPECT_EQ(CountsText(host.ledger().counts()), before);
        EXPECT_LE(LargestHandle(), whole.size());
      }
    }
  }
}

}  // namespace
