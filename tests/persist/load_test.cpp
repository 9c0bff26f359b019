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

// The value's bytes in one read, the table's in as few as the file
// allows, then the value built from memory.
TEST_F(LoadOperationTest, HostCallsInOrder) {
  PutFile(bytesFromHex(kGoodFile));
  host.log().clear();
  ExpectLoads("[#a: \"x\"]");
  const std::vector<std::string> expected = {
      "file2.Exists()",
      "file2.GetStream(0)",
      "stream.Open(0, 1)",
      "stream.Read(4)",  // version, header size
      "stream.Read(8)",  // table position, symbol count
      // The table first, as its names come before the value's symbols.
      "stream.SetPosition(34)",
      // The smallest table of one entry (3 bytes) must be in the file
      // before its memory is asked for: read its last byte.
      "stream.SetPosition(36)",
      "stream.Read(1)",
      "stream.SetPosition(34)",
      "memory.NewHandle(4)",  // the table's block of symbols
      "memory.NewHandle(3)",  // the table's bytes: 3 for each entry at least
      "memory.LockHandle()",
      "stream.Read(3)",
      // The entry's length says one byte more.
      "memory.UnlockHandle()",
      "memory.ResizeHandle(4)",
      "memory.LockHandle()",
      "stream.Read(1)",
      "value.InternSymbol(\"a\")",
      // Then the value's bytes in one read.
      "stream.SetPosition(12)",
      "memory.NewHandle(22)",
      "memory.LockHandle()",
      "stream.Read(22)",
      // The value, from memory.
      "list.NewPropertyList()",
      "value.MakeSymbolValue(#a)",
      "value.MakeStringValue(\"x\")",
      "list.AddProperty([:], #a, \"x\")",
      "value.ReleaseValue(#a)",
      "value.ReleaseValue(\"x\")",
      // Clean-up: the table's block, the value's bytes, the table's bytes,
      // the stream, the file2.
      "memory.FreeHandle()",
      "memory.UnlockHandle()",
      "memory.FreeHandle()",
      "memory.UnlockHandle()",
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
            (std::vector<std::string>{
                "file2.Exists()", "file2.GetStream(0)", "stream.Open(0, 1)", "stream.Read(4)",
                "stream.Read(8)", "stream.SetPosition(23)", "stream.Read(1)",
                "stream.SetPosition(12)", "memory.NewHandle(12)", "memory.LockHandle()",
                "stream.Read(12)", "value.MakeFloatValue(1.5)", "memory.UnlockHandle()",
                "memory.FreeHandle()", "stream.Close()", "stream.Release()", "file2.Release()"}));
}

// However large the value, a load takes the same few stream calls; the
// table adds a few reads, never two for each entry.
TEST_F(LoadOperationTest, StreamCallsDoNotGrowWithTheValue) {
  host.log().enable(false);
  std::string big = "[";
  for (int i = 0; i < 20000; ++i) big += (i ? ", #symbol_" : "#symbol_") + std::to_string(i);
  big += "]";
  ASSERT_EQ(Save(big), error::kOk);
  host.log().enable(true);
  host.log().clear();
  HostValue v;
  ASSERT_EQ(Load(&v), error::kOk);
  host.release(v);
  EXPECT_LE(host.log().matching("stream.").size(), 60u);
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

// [1.5] without symbols: no table is sought; the first SetPosition is to
// the byte before the stored table position.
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
    // Finding and opening the file.
    {"callback.CreateInstance", 1, error::kResolvePath},
    {"pathname.Check", 1, error::kResolvePath, {kStatusFileNotFound}},
    {"file2.Exists", 1, error::kFileNotFound, {0}},
    {"file2.GetStream", 1, error::kCreateStream},
    {"stream.Open", 1, error::kOpenStream},
    {"stream.Read", 1, error::kRead},  // version and header size
    {"stream.Read", 2, error::kRead},  // table position and symbol count
    // The table, sought first.
    {"stream.SetPosition", 1, error::kPositionStream},
    // Making sure the file holds the smallest table of its count: a host
    // that refuses the position or the byte has a file too short for it.
    {"stream.SetPosition", 2, error::kRead},
    {"stream.Read", 3, error::kRead},
    {"stream.SetPosition", 3, error::kPositionStream},  // back to the table
    {"memory.NewHandle", 1, error::kMemory},            // the block of symbols
    {"memory.NewHandle", 2, error::kMemory},            // the table's bytes
    {"memory.LockHandle", 1, error::kMemory},
    {"stream.Read", 4, error::kRead},            // its first 3 bytes
    {"memory.ResizeHandle", 1, error::kMemory},  // room for the rest of the name
    {"stream.Read", 5, error::kRead},            // the rest of the name
    // The value's bytes.
    {"stream.SetPosition", 4, error::kPositionStream},
    {"memory.NewHandle", 3, error::kMemory},
    {"memory.LockHandle", 3, error::kMemory},
    {"stream.Read", 6, error::kRead},
    // Without symbols the value's last byte is looked for first.
    {"stream.SetPosition", 1, error::kRead, {}, kFileWithoutSymbols},
    {"stream.SetPosition", 2, error::kPositionStream, {}, kFileWithoutSymbols},  // the value
    // A symbol the host does not make would load as some other symbol.
    {"value.InternSymbol", 1, error::kToLingo},
    {"value.InternSymbol", 1, error::kToLingo, {kStatusFailed, false}},
    // Building the value.
    {"list.AddProperty", 1, error::kListAppend},
    {"list.AddProperty", 1, error::kListAppend, {kStatusFailed, false}},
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
