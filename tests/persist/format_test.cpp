// The bytes of saved files: the worked example, one record of every type
// code, and what each loads back as.
#include <gtest/gtest.h>

#include "tests/persist/persist_fixture.h"

namespace {

using namespace persist_test;
using SavedFormat = PersistTest;

TEST_F(SavedFormat, WorkedExampleIsExactlyTheseBytes) {
  const Bytes expected = bytesFromHex(
      "00 01"                          // version 1
      "00 04"                          // header size 4
      "00 00 00 30"                    // symbol table at offset 48
      "00 00 00 02"                    // two symbols
      "00 00 00 0A"                    // code 10, property list
      "00 02"                          // two pairs
      "00 00 00 02 00 00"              // property: symbol, index 0 (#a)
      "00 00 00 01 00 00 00 01"        // value: integer 1
      "00 00 00 02 00 01"              // property: symbol, index 1 (#b)
      "00 00 00 03 00 00 00 02 78 00"  // value: string of length 2, "x" and its zero
      "00 02 61 00"                    // symbol 0: length 2, "a" and its zero
      "00 02 62 00");                  // symbol 1: length 2, "b" and its zero
  ASSERT_EQ(Save("[#a: 1, #b: \"x\"]"), error::kOk);
  EXPECT_EQ(hexBytes(FileBytes()), hexBytes(expected));
  ExpectLoads("[#a: 1, #b: \"x\"]");
}

// A value without symbols: the table position is the file's length and
// no table follows.
TEST_F(SavedFormat, AnIntegerOnItsOwnIsHeaderAndRecord) {
  const Bytes expected = bytesFromHex(
      "00 01"          // version 1
      "00 04"          // header size 4
      "00 00 00 14"    // symbol table at offset 20, the file's end
      "00 00 00 00"    // no symbols
      "00 00 00 01"    // code 1, integer
      "01 02 03 04");  // 0x01020304
  ASSERT_EQ(Save("16909060"), error::kOk);
  EXPECT_EQ(hexBytes(FileBytes()), hexBytes(expected));
}

struct RecordCase {
  const char* value;                    // value text of what is saved
  const char* record;                   // the value record, hex
  std::vector<std::string> names = {};  // the symbol table, in Mac Roman
  const char* loadsAs = nullptr;        // value text of what loads back; null: the same
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.value; }

class Records : public PersistTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(Records, SaveTheseBytesAndLoadBack) {
  const RecordCase& c = GetParam();
  ASSERT_EQ(Save(c.value), error::kOk);
  // The header names the table right after the record: with no symbols,
  // the file's own length.
  EXPECT_EQ(hexBytes(FileBytes()), hexBytes(SavedFile(bytesFromHex(c.record), c.names)));
  ExpectLoads(c.loadsAs ? c.loadsAs : c.value);
}

const RecordCase kRecords[] = {
    {"VOID", "00000000"},
    {"-1", "00000001 FFFFFFFF"},
    {"16909060", "00000001 01020304"},
    {"1.0", "00000006 3FF0000000000000"},
    {"-2.5", "00000006 C004000000000000"},
    {"[]", "00000007 0000"},
    {"[:]", "0000000A 0000"},
    {"\"\"", "00000003 00000001 00"},
    {"\"abc\"", "00000003 00000004 616263 00"},
    // Windows e-acute (E9) is stored as Mac Roman 8E.
    {"\"caf\xC3\xA9\"", "00000003 00000005 636166 8E 00"},
    {"#sym", "00000002 0000", {"sym"}},
    {"symbol(\"caf\xC3\xA9\")", "00000002 0000", {"caf\x8E"}},
    {"point(1, -2)", "00000008 00000001 FFFFFFFE"},
    {"rect(1, 2, -3, 4)", "00000009 00000001 00000002 FFFFFFFD 00000004"},
    {"media5(x\"0a0b\")", "00000005 00000002 0A0B"},
    {"media20(x\"ff0001\")", "00000014 00000003 FF0001"},
    {"media5(x\"\")", "00000005 00000000"},
    {"pair11(1, 4294967295)", "0000000B 00000001 FFFFFFFF"},
    {"short12(-3)", "0000000C FFFD"},
    {"short16(4)", "00000010 0004"},
    {"short17(-32768)", "00000011 8000"},
    // The host's own bytes, in its order, unchanged.
    {"quad18(x\"01000000\")", "00000012 01000000"},
    {"double19(1.5)", "00000013 3FF8000000000000"},
    // Codes that cannot be stored keep their code and name #unknown.
    {"opaque(4)", "00000004 0000", {"unknown"}, "#unknown"},
    {"opaque(13)", "0000000D 0000", {"unknown"}, "#unknown"},
    {"opaque(14)", "0000000E 0000", {"unknown"}, "#unknown"},
    {"opaque(15)", "0000000F 0000", {"unknown"}, "#unknown"},
    {"opaque(21)", "00000015 0000", {"unknown"}, "#unknown"},
    {"opaque(4294967295)", "FFFFFFFF 0000", {"unknown"}, "#unknown"},
    {"[opaque(4), #unknown, #x]",
     "00000007 0003"
     "00000004 0000"  // code 4, #unknown
     "00000002 0000"  // the symbol #unknown: the same index
     "00000002 0001",
     {"unknown", "x"},
     "[#unknown, #unknown, #x]"},
    // Each symbol once, in the order first met, depth first.
    {"[#a, [#b, #a], #b]",
     "00000007 0003"
     "00000002 0000"                              // #a
     "00000007 0002 00000002 0001 00000002 0000"  // [#b, #a]
     "00000002 0001",                             // #b
     {"a", "b"}},
    // A property is any value record.
    {"[\"k\": 1, 2: #v]",
     "0000000A 0002"
     "00000003 00000002 6B00 00000001 00000001"  // "k": 1
     "00000001 00000002 00000002 0000",          // 2: #v
     {"v"}},
    {"[[], [:], [[VOID]]]",
     "00000007 0003"
     "00000007 0000"
     "0000000A 0000"
     "00000007 0001 00000007 0001 00000000"},
};
INSTANTIATE_TEST_SUITE_P(EveryKind, Records, ::testing::ValuesIn(kRecords));

TEST_F(SavedFormat, TheHostsStringIsLeftAsItWas) {
  const HostValue text = Value("\"caf\xC3\xA9\"");
  ASSERT_EQ(Save(text), error::kOk);
  EXPECT_EQ(host.stringOf(text), std::optional<std::string>("caf\xE9"));
}

}  // namespace
