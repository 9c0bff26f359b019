// The load operation: its host calls in order, with and without a symbol
// table, and every failure with nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/persist/fault_sweep.h"
#include "tests/persist/persist_fixture.h"

namespace {

using namespace persist_test;
using LoadOperationTest = PersistTest;

// [#a: "x"], 38 bytes: table at 34 with one name.
const char* const kGoodFile =
    "0001 0004 00000022 00000001"
    "0000000A 0001 00000002 0000 00000003 00000002 7800"
    "0002 6100";

// The lines from file2.Exists on: those before are file location's.
std::vector<std::string> AfterLocation(const std::vector<std::string>& lines) {
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("file2.Exists", 0) == 0; });
  return {first, lines.end()};
}

TEST_F(LoadOperationTest, HostCallsInOrder) {
  PutFile(bytesFromHex(kGoodFile));
  host.log().clear();
  ExpectLoads("[#a: \"x\"]");
  const std::vector<std::string> expected = {
      "file2.Exists()",
      "file2.GetStream(0)",
      "stream.Open(0, 1)",
      "stream.Read(4)",  // version, header size
      "stream.Read(4)",  // table position
      "stream.Read(4)",  // symbol count
      "stream.GetPosition()",
      // The smallest table of one entry (3 bytes) must be in the file
      // before its memory is asked for: read its last byte.
      "stream.SetPosition(36)",
      "stream.Read(1)",
      "stream.SetPosition(34)",
      "memory.NewHandle(4)",
      "stream.Read(2)",
      "stream.Read(2)",
      "value.InternSymbol(\"a\")",
      "stream.GetPosition()",
      "stream.SetPosition(12)",
      "stream.Read(4)",  // code 10
      "list.NewPropertyList()",
      "stream.Read(2)",
      "stream.Read(4)",  // code 2
      "stream.Read(2)",
      "value.MakeSymbolValue(#a)",
      "stream.Read(4)",  // code 3
      "stream.Read(4)",
      "memory.NewHandle(2)",
      "memory.LockHandle()",
      "stream.Read(2)",
      "value.MakeStringValue(\"x\")",
      "memory.UnlockHandle()",
      "memory.FreeHandle()",
      "list.AddProperty([:], #a, \"x\")",
      "value.ReleaseValue(#a)",
      "value.ReleaseValue(\"x\")",
      "stream.SetPosition(38)",
      // Clean-up: the table, the stream, the file2.
      "memory.FreeHandle()",
      "stream.Close()",
      "stream.Release()",
      "file2.Release()",
  };
  EXPECT_EQ(AfterLocation(host.log().lines()), expected);
}

TEST_F(LoadOperationTest, WithoutSymbolsNoTableIsSoughtOrAllocated) {
  PutFile(SavedFile(bytesFromHex("00000006 3FF8000000000000")));
  host.log().clear();
  ExpectLoads("1.5");
  EXPECT_EQ(AfterLocation(host.log().lines()),
            (std::vector<std::string>{"file2.Exists()", "file2.GetStream(0)", "stream.Open(0, 1)",
                                      "stream.Read(4)", "stream.Read(4)", "stream.Read(4)",
                                      "stream.Read(4)", "stream.Read(8)",
                                      "value.MakeFloatValue(1.5)", "stream.SetPosition(24)",
                                      "stream.Close()", "stream.Release()", "file2.Release()"}));
}

// Without a table nothing shows that the file reaches the table position
// it names; before the first handle of a stored length is asked for, the
// last byte of the value is read once.
TEST_F(LoadOperationTest, WithoutSymbolsTheValuesEndIsCheckedBeforeAHandle) {
  PutFile(SavedFile(bytesFromHex("00000007 0002 00000003 00000002 6100 00000003 00000001 00")));
  host.log().clear();
  ExpectLoads("[\"a\", \"\"]");
  EXPECT_EQ(host.log().matching("stream.SetPosition"),
            (std::vector<std::string>{"stream.SetPosition(36)", "stream.SetPosition(26)",
                                      "stream.SetPosition(37)"}));
}

TEST_F(LoadOperationTest, NamesAreInternedInStoredOrderEachTime) {
  // The same name twice: both entries hold the host's symbol for it.
  PutFile(SavedFile(bytesFromHex("00000007 0003 00000002 0001 00000002 0000 00000002 0002"),
                    {"b", "a", "b", "caf\x8E"}));
  host.log().clear();
  ExpectLoads("[#a, #b, #b]");
  EXPECT_EQ(host.log().matching("value.InternSymbol"),
            (std::vector<std::string>{"value.InternSymbol(\"b\")", "value.InternSymbol(\"a\")",
                                      "value.InternSymbol(\"b\")",
                                      "value.InternSymbol(\"caf\xC3\xA9\")"}));
}

TEST_F(LoadOperationTest, AMissingFileAsksForNoStream) {
  host.log().clear();
  ExpectRefused(error::kFileNotFound);
  EXPECT_TRUE(host.log().matching("file2.GetStream").empty());
}

TEST_F(LoadOperationTest, HeaderChecks) {
  struct Case {
    const char* file;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"", error::kRead},
      {"0001 00", error::kRead},
      {"0002 0004 00000010 00000000 00000000", error::kFileVersion},
      {"0000 0004 00000010 00000000 00000000", error::kFileVersion},
      {"0001 000C 00000010 00000000 00000000", error::kHeaderSize},
      {"0002 000C 00000010 00000000 00000000", error::kFileVersion},  // the version first
      {"0001 0004 00000010", error::kRead},
      {"0001 0004 00000010 000000", error::kRead},
      // Header only, no value.
      {"0001 0004 0000000C 00000000", error::kRead},
      {"0001 0004 00000010 00000000 00000000", error::kOk},
  };
  for (const Case& c : cases) {
    PutFile(bytesFromHex(c.file));
    if (c.expected == error::kOk) {
      ExpectLoads("VOID");
    } else {
      ExpectRefused(c.expected);
    }
  }
}

// [1.5] without symbols: no table is sought, and the one SetPosition is
// the last step, to the stored table position.
const char* const kFileWithoutSymbols =
    "0001 0004 0000001E 00000000"
    "00000007 0001 00000006 3FF8000000000000";

struct LoadFault {
  const char* op;
  int k;
  ErrorCode expected;
  hostsim::Fault fault = {};
  const char* file = kGoodFile;
};
void PrintTo(const LoadFault& c, std::ostream* os) { *os << c.op << " #" << c.k; }

class LoadFaults : public PersistTest, public ::testing::WithParamInterface<LoadFault> {};

TEST_P(LoadFaults, EndWithTheirCodeAndNothingLeft) {
  const LoadFault& c = GetParam();
  PutFile(bytesFromHex(c.file));
  host.log().clear();
  host.faults().failOn(c.op, c.k, c.fault);
  ExpectRefused(c.expected);
  // Whatever was obtained has been given back (and the fixture checks the
  // ledger); a stream is closed also when it did not open.
  if (!host.log().matching("file2.GetStream").empty() && c.expected != error::kCreateStream) {
    EXPECT_EQ(host.log().names("stream.Close").size(), 1u);
  }
}

const LoadFault kLoadFaults[] = {
    {"callback.CreateInstance", 1, error::kResolvePath},
    {"pathname.Check", 1, error::kResolvePath, {kStatusFileNotFound}},
    {"file2.Exists", 1, error::kFileNotFound, {0}},
    {"file2.GetStream", 1, error::kCreateStream},
    {"stream.Open", 1, error::kOpenStream},
    {"stream.Read", 1, error::kRead},  // version and header size
    {"stream.Read", 2, error::kRead},  // table position
    {"stream.Read", 3, error::kRead},  // symbol count
    {"stream.GetPosition", 1, error::kGetStreamPosition},
    {"stream.SetPosition", 1, error::kPositionStream},  // to the table's last byte
    {"stream.Read", 4, error::kRead},                   // that byte
    {"stream.SetPosition", 2, error::kPositionStream},  // to the table
    {"memory.NewHandle", 1, error::kMemory},            // the table's block
    {"stream.Read", 5, error::kRead},                   // name length
    {"stream.Read", 6, error::kRead},                   // name
    // A symbol the host does not make would load as some other symbol.
    {"value.InternSymbol", 1, error::kToLingo},
    {"value.InternSymbol", 1, error::kToLingo, {kStatusFailed, false}},
    {"stream.GetPosition", 2, error::kGetStreamPosition},
    {"stream.SetPosition", 3, error::kPositionStream},  // back to the value
    {"stream.Read", 7, error::kRead},                   // the value's type code
    {"stream.Read", 11, error::kRead},                  // the string's length
    {"memory.NewHandle", 2, error::kMemory},            // the string's handle
    {"memory.LockHandle", 1, error::kMemory},
    {"stream.Read", 13, error::kRead},  // the string's bytes
    {"list.AddProperty", 1, error::kListAppend},
    {"list.AddProperty", 1, error::kListAppend, {kStatusFailed, false}},
    // The value was read in full; still only the code reaches the script.
    {"stream.SetPosition", 4, error::kPositionStream},
    {"stream.SetPosition", 1, error::kPositionStream, {}, kFileWithoutSymbols},
};
INSTANTIATE_TEST_SUITE_P(Table, LoadFaults, ::testing::ValuesIn(kLoadFaults));

// The result codes a load may answer.
const std::set<ErrorCode> kLoadCodes = {error::kOk,
                                        error::kListAppend,
                                        error::kToLingo,
                                        error::kRead,
                                        error::kOpenStream,
                                        error::kPositionStream,
                                        error::kGetStreamPosition,
                                        error::kFileVersion,
                                        error::kHeaderSize,
                                        error::kCreateStream,
                                        error::kMemory,
                                        error::kResolvePath,
                                        error::kFileNotFound};

// Every host call of a load of every kind of value, failed in turn: the
// load answers one of its codes, leaves nothing in the result after a
// failure, and gives back everything it took.
TEST_F(LoadOperationTest, EveryHostCallFailingInTurnLeavesNothingBehind) {
  ASSERT_EQ(Save(kEveryKindValue), error::kOk);
  FailEveryCallInTurn(
      host,
      [&] {
        HostValue good;
        ASSERT_EQ(Load(&good), error::kOk);
        host.release(good);
      },
      "file2.Exists",
      [&](const std::string& what) {
        HostValue v;
        const ErrorCode code = Load(&v);
        EXPECT_TRUE(kLoadCodes.count(code) || code == ErrorCode::FromHostStatus(kStatusFailed))
            << what << ": " << code.value();
        if (code != error::kOk) {
          EXPECT_EQ(v.tag, kVoidValue.tag) << what;
        }
        host.release(v);
      });
}

}  // namespace
