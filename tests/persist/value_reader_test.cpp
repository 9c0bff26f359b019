// The value reader on hand-made records: what each code gives back, and
// what each failing maker answers.
#include <gtest/gtest.h>

#include "tests/persist/persist_fixture.h"

namespace {

using namespace persist_test;
using ValueReaderTest = PersistTest;

// The record holds only the bytes of the value itself, and SavedFile builds the whole file around
// it. A null loadsAs is only the default; each row of kReads sets its own text.
struct ReadCase {
  const char* record;  // hex
  // The position in this list is the index that a record stores. With {"a", "b"}, the record
  // 00000004 0001 picks index 1 and so reads as #b.
  std::vector<std::string> names = {};
  const char* loadsAs = nullptr;  // value text
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. A failing case then shows its hex record.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.record; }

class Reads : public PersistTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Reads, GiveThisValue) {
  const ReadCase& c = GetParam();
  PutFile(SavedFile(bytesFromHex(c.record), c.names));
  ExpectLoads(c.loadsAs);
}

const ReadCase kReads[] = {
    {"00000000", {}, "VOID"},
    // Codes that cannot be stored give the symbol of their stored index.
    {"00000004 0001", {"a", "b"}, "#b"},
    {"0000000D 0000", {"x"}, "#x"},
    {"0000000E 0000", {"x"}, "#x"},
    {"0000000F 0000", {"x"}, "#x"},
    {"00000015 0000", {"x"}, "#x"},
    {"80000000 0000", {"x"}, "#x"},
    {"FFFFFFFF 0000", {"unknown"}, "#unknown"},
    {"00000003 00000001 00", {}, "\"\""},
    // The text runs to its first zero byte.
    {"00000003 00000004 6100 6200", {}, "\"a\""},
    {"00000003 00000006 8E 8F D0 DB DE 00", {}, "\"\xC3\xA9\xC3\xA8\xC2\xAD\xC2\xA4\xE2\x82\xAC\""},
    // The same as a list's entries, which the list's loop reads.
    {"00000007 0002 00000003 00000004 6100 6200 00000003 00000003 8E 8F 00",
     {},
     "[\"a\", \"\xC3\xA9\xC3\xA8\"]"},
    {"00000007 0000", {}, "[]"},
    {"0000000A 0000", {}, "[:]"},
    {"0000000A 0002 00000003 00000002 6B00 00000001 00000001 00000001 00000002 00000000",
     {},
     "[\"k\": 1, 2: VOID]"},
    // Code 18's bytes reach the host as they are stored.
    {"00000012 01000000", {}, "quad18(x\"01000000\")"},
    // Codes 6 and 19: the same bytes, different makers.
    {"00000006 C004000000000000", {}, "-2.5"},
    {"00000013 C004000000000000", {}, "double19(-2.5)"},
    {"00000008 FFFFFFFF 00000002", {}, "point(-1, 2)"},
    {"00000009 00000001 00000002 00000003 80000000", {}, "rect(1, 2, 3, -2147483648)"},
    {"0000000B FFFFFFFF 00000002", {}, "pair11(4294967295, 2)"},
    {"0000000C 8000", {}, "short12(-32768)"},
    {"00000010 7FFF", {}, "short16(32767)"},
    {"00000011 FFFF", {}, "short17(-1)"},
    {"00000005 00000000", {}, "media5(x\"\")"},
    {"00000014 00000002 0A0B", {}, "media20(x\"0a0b\")"},
    {"00000001 80000000", {}, "-2147483648"},
};
INSTANTIATE_TEST_SUITE_P(EveryCode, Reads, ::testing::ValuesIn(kReads));

TEST_F(ValueReaderTest, CodeZeroIsSetWithoutAHostCall) {
  PutFile(SavedFile(bytesFromHex("00000000")));
  host.log().clear();
  ExpectLoads("VOID");
  // After file location's own, no call of the value service at all.
  const std::vector<std::string> lines = host.log().lines();
  // File location may call the value service itself, so the search starts at this call. Without
  // the assertion below, a missing line would leave an empty range, and none_of would pass on it.
  const auto exists = std::find(lines.begin(), lines.end(), "file2.Exists()");
  ASSERT_NE(exists, lines.end());
  EXPECT_TRUE(std::none_of(exists, lines.end(), [](const std::string& line) {
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    return line.rfind("value.", 0) == 0;
  })) << host.log().text();
}

TEST_F(ValueReaderTest, ALongStringIsConvertedOverItsWholeLength) {
  // 70000 does not fit in 16 bits; a length cut to that width would be 4464. The last byte is the
  // terminator, which leaves 69999 characters.
  Bytes text(70000, 0x8E);
  text.back() = 0;
  PutFile(SavedFile(Concat({bytesFromHex("00000003"), Be32(70000), text})));
  HostValue v;
  ASSERT_EQ(Load(&v), error::kOk);
  // The host's string has one byte per character here, so 0x8E is expected as 0xE9 and not as a
  // UTF-8 pair.
  EXPECT_EQ(host.stringOf(v), std::string(69999, '\xE9'));
  host.release(v);
}

TEST_F(ValueReaderTest, AListOf65535EntriesIsReadWhole) {
  Bytes record = bytesFromHex("00000007 FFFF");
  // Four zero bytes are code 0, a whole VOID entry with no payload.
  for (int i = 0; i < 65535; ++i) record.insert(record.end(), {0, 0, 0, 0});
  PutFile(SavedFile(record));
  host.log().enable(false);
  HostValue v;
  // The final check that the value ends where the table begins shows
  // that the stream stands right after the last entry.
  ASSERT_EQ(Load(&v), error::kOk);
  EXPECT_EQ(host.lists()->CountEntries(&v), 65535);
  host.release(v);
}

TEST_F(ValueReaderTest, ADamagedSeventhEntryGivesBackTheSixBefore) {
  // The count, 000A, promises ten entries, but only six whole ones follow.
  Bytes record = bytesFromHex("00000007 000A");
  for (int i = 1; i <= 6; ++i) record = Concat({record, bytesFromHex("00000001"), Be32(i)});
  // The seventh entry: a string whose length runs past the value's end.
  record = Concat({record, bytesFromHex("00000003 000000FF")});
  PutFile(SavedFile(record));
  host.log().clear();
  ExpectRefused(error::kRead);
  // Six appends show that each entry joins the list as soon as it is read, so the partly filled
  // list exists when the seventh fails.
  EXPECT_EQ(host.log().matching("list.AppendToList").size(), 6u);
}

struct MakerFault {
  const char* record;
  const char* op;
  hostsim::Fault fault;
  ErrorCode expected;
};
// Rows can share an operation and differ only in the fault, so both are printed.
void PrintTo(const MakerFault& c, std::ostream* os) {
  *os << c.op << (c.fault.handOutNull ? " (null)" : " (made)");
}

class MakerFaults : public PersistTest, public ::testing::WithParamInterface<MakerFault> {};

TEST_P(MakerFaults, AnswerTheirCodeAndLeaveNothing) {
  const MakerFault& c = GetParam();
  PutFile(SavedFile(bytesFromHex(c.record)));
  // The 1 makes the first call of the operation fail.
  host.faults().failOn(c.op, 1, c.fault);
  ExpectRefused(c.expected);
}

constexpr hostsim::Fault kNull = {kStatusFailed, true};
// Here a value exists despite the failing status, so refusing the load also means giving that
// value back.
constexpr hostsim::Fault kMade = {kStatusFailed, false};  // made, status still nonzero

// Rows with a list or property list fail while a container already exists, so the container has to
// go too. In the last row the list is there before its media entry fails to lock its handle.
const MakerFault kMakerFaults[] = {
    {"0000000B 00000001 00000002", "misc.MakeType11Value", kNull, error::kToLingo},
    {"0000000B 00000001 00000002", "misc.MakeType11Value", kMade, error::kToLingo},
    {"0000000C 0001", "misc.MakeType12Value", kNull, error::kToLingo},
    {"00000010 0001", "misc.MakeType16Value", kMade, error::kToLingo},
    {"00000011 0001", "misc.MakeType17Value", kNull, error::kToLingo},
    {"00000012 01020304", "long.MakeType18Value", kNull, error::kToLingo},
    {"00000013 3FF0000000000000", "double.MakeType19Value", kMade, error::kToLingo},
    {"00000005 00000001 AA", "media.MakeType5ValueFromHandle", kNull, error::kToLingo},
    {"00000005 00000001 AA", "media.MakeType5ValueFromHandle", kMade, error::kToLingo},
    {"00000014 00000001 AA", "media.MakeType20ValueFromHandle", kNull, error::kToLingo},
    {"00000014 00000001 AA", "media.MakeType20ValueFromHandle", kMade, error::kToLingo},
    // Make integer value's own status is the answer.
    {"00000001 00000005",
     "value.MakeIntegerValue",
     {0x1234, true},
     ErrorCode::FromHostStatus(0x1234)},
    {"00000007 0001 00000001 00000001", "list.AppendToList", kNull, error::kListAppend},
    {"00000007 0001 00000003 00000002 7800", "list.AppendToList", kMade, error::kListAppend},
    {"0000000A 0001 00000000 00000003 00000001 00", "list.AddProperty", kNull, error::kListAppend},
    {"00000003 00000002 7800", "memory.NewHandle", kNull, error::kMemory},
    {"00000014 00000002 0A0B", "memory.NewHandle", kNull, error::kMemory},
    {"00000003 00000002 7800", "memory.LockHandle", kNull, error::kMemory},
    {"00000007 0001 00000005 00000002 0A0B", "memory.LockHandle", kNull, error::kMemory},
};
INSTANTIATE_TEST_SUITE_P(Table, MakerFaults, ::testing::ValuesIn(kMakerFaults));

}  // namespace
