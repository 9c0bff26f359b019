// The save operation: its host calls in order, the header written back,
// the end sequence, and every failure with what it leaves on disk.
#include "persist/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "persist/byte_order.h"
#include "tests/persist/fault_sweep.h"
#include "tests/persist/persist_fixture.h"

namespace {

using namespace persist_test;
using SaveOperationTest = PersistTest;

// [#a: "x"]: 14 writes, 38 bytes.
constexpr const char* kValue = "[#a: \"x\"]";
const char* const kGoodFile =
    "0001 0004"               // version, header size
    "00000022"                // table at 34
    "00000001"                // one symbol
    "0000000A 0001"           // property list of one pair
    "00000002 0000"           // #a
    "00000003 00000002 7800"  // "x"
    "0002 6100";              // "a"

// The lines from file2.Prepare on: those before are file location's.
std::vector<std::string> AfterLocation(const std::vector<std::string>& lines) {
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("file2.Prepare", 0) == 0; });
  return {first, lines.end()};
}

TEST_F(SaveOperationTest, HostCallsInOrder) {
  const HostValue v = Value(kValue);
  host.log().clear();
  ASSERT_EQ(Save(v), error::kOk);
  const std::vector<std::string> expected = {
      "file2.Prepare()",
      "file2.Exists()",
      "file2.CreateFile()",
      "file2.GetStream(0)",
      "stream.Open(2, 1)",
      "stream.Write(4)",  // version and header size
      "stream.GetPosition()",
      "stream.Write(4)",             // room for the table position
      "stream.Write(4)",             // room for the symbol count
      "stream.Write(4)",             // the value: code 10
      "stream.Write(2)",             // one pair
      "stream.Write(4)",             // code 2
      "value.SymbolToText(#a, 64)",  // a new symbol: its name must fit
      "memory.NewHandle(512)",       // the table's index
      "memory.NewHandle(100)",       // the table
      "stream.Write(2)",             // index 0
      "stream.Write(4)",             // code 3
      "stream.Write(4)",             // length 2
      "stream.Write(2)",             // "x" and its zero
      "stream.GetPosition()",
      "stream.SetPosition(4)",
      "stream.Write(4)",  // table position 34
      "stream.Write(4)",  // one symbol
      "stream.SetPosition(34)",
      "memory.LockHandle()",
      "value.SymbolToText(#a, 63)",
      "stream.Write(2)",  // name length
      "stream.Write(2)",  // "a" and its zero
      "memory.UnlockHandle()",
      // The end: table and its index, file2, then the stream.
      "memory.FreeHandle()",
      "memory.FreeHandle()",
      "file2.Release()",
      "stream.FinishWriting()",
      "stream.Close()",
      "stream.Release()",
  };
  EXPECT_EQ(
      AfterLocation(LinesOf(host.log(), {"file2.", "stream.", "memory.", "value.SymbolToText"})),
      expected);
  EXPECT_EQ(hexBytes(FileBytes()), hexBytes(bytesFromHex(kGoodFile)));
}

TEST_F(SaveOperationTest, ReplacesAnExistingFile) {
  PutFile(Bytes(100, 0xAB));
  host.log().clear();
  ASSERT_EQ(Save("7"), error::kOk);
  EXPECT_EQ(host.log().names("file2."),
            (std::vector<std::string>{"file2.NewPathname", "file2.SetPath", "file2.Prepare",
                                      "file2.Exists", "file2.DeleteFile", "file2.CreateFile",
                                      "file2.GetStream", "file2.Release"}));
  EXPECT_EQ(hexBytes(FileBytes()), hexBytes(SavedFile(bytesFromHex("00000001 00000007"))));
}

TEST_F(SaveOperationTest, ValueWithoutSymbolsWritesNoTable) {
  host.log().clear();
  ASSERT_EQ(Save("[1.5, \"s\"]"), error::kOk);
  const Bytes file = FileBytes();
  EXPECT_EQ(load_be32(file.data() + 4), file.size()) << "table position is the file's end";
  EXPECT_EQ(load_be32(file.data() + 8), 0u);
  EXPECT_TRUE(host.log().matching("memory.NewHandle").empty());
  EXPECT_TRUE(host.log().matching("memory.LockHandle").empty());
  EXPECT_TRUE(host.log().matching("value.SymbolToText").empty());
}

TEST_F(SaveOperationTest, WithoutTheValueNothingIsTouched) {
  CallInfo call = {};
  HostValue file = host.makeString(Path("f"));
  call.argCount = 1;
  call.args = &file;
  host.log().clear();
  EXPECT_EQ(SaveOperation(services(), &call), error::kFromLingo);
  host.release(file);
  EXPECT_TRUE(host.log().lines().empty()) << host.log().text();
  EXPECT_FALSE(std::filesystem::exists(pathFromUtf8(Path("f"))));
}

struct SaveFault {
  const char* op;
  int k;
  ErrorCode expected;
  const char* fileAfter;  // hex; null: no file
  bool fileBefore = false;
  HostStatus status = kStatusFailed;
};
void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.op << " #" << c.k; }

class SaveFaults : public PersistTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaults, EndWithTheirCodeAndLeaveThisFile) {
  const SaveFault& c = GetParam();
  const Bytes before(3, 0xEE);
  if (c.fileBefore) PutFile(before);
  const HostValue v = Value(kValue);
  host.faults().failOn(c.op, c.k, {c.status});
  EXPECT_EQ(Save(v), c.expected);
  if (c.fileAfter == nullptr) {
    EXPECT_FALSE(std::filesystem::exists(pathFromUtf8(Path("f"))));
  } else {
    EXPECT_EQ(hexBytes(FileBytes()), hexBytes(bytesFromHex(c.fileAfter)));
  }
}

// What a failed save leaves: whatever was written, with zeros for the
// table's position and count until they are written back.
const char* const kHeaderZeros = "0001 0004 00000000 00000000";
const char* const kValueWithZeros =
    "0001 0004 00000000 00000000 0000000A 0001 00000002 0000 00000003 00000002 7800";
const char* const kValuePatched =
    "0001 0004 00000022 00000001 0000000A 0001 00000002 0000 00000003 00000002 7800";

const SaveFault kSaveFaults[] = {
    {"callback.CreateInstance", 1, error::kResolvePath, nullptr},
    {"pathname.Check", 1, error::kResolvePath, nullptr, false, kStatusFileNotFound},
    {"file2.Prepare", 1, error::kDeleteFile, nullptr},
    {"file2.Prepare", 1, error::kDeleteFile, "EEEEEE", true},  // the old file stays
    {"file2.DeleteFile", 1, error::kDeleteFile, "EEEEEE", true},
    {"file2.CreateFile", 1, error::kCreateFile, nullptr},
    {"file2.GetStream", 1, error::kCreateStream, ""},
    {"stream.Open", 1, error::kOpenStream, ""},
    {"stream.Write", 1, error::kWriteHeader, ""},
    {"stream.GetPosition", 1, error::kPositionStream, "0001 0004"},
    {"stream.Write", 2, error::kWrite, "0001 0004"},
    {"stream.Write", 3, error::kWrite, "0001 0004 00000000"},
    {"stream.Write", 4, error::kWrite, kHeaderZeros},  // the value's first field
    {"stream.Write", 7, error::kWrite, "0001 0004 00000000 00000000 0000000A 0001 00000002"},
    {"stream.Write", 10, error::kWrite,
     "0001 0004 00000000 00000000 0000000A 0001 00000002 0000 00000003 00000002"},
    {"memory.NewHandle", 1, error::kMemory, "0001 0004 00000000 00000000 0000000A 0001 00000002"},
    {"stream.GetPosition", 2, error::kGetStreamPosition, kValueWithZeros},
    {"stream.SetPosition", 1, error::kPositionStream, kValueWithZeros},
    {"stream.Write", 11, error::kWrite, kValueWithZeros},
    {"stream.Write", 12, error::kWrite,
     "0001 0004 00000022 00000000 0000000A 0001 00000002 0000 00000003 00000002 7800"},
    {"stream.SetPosition", 2, error::kPositionStream, kValuePatched},
    {"stream.Write", 13, error::kWrite, kValuePatched},
    {"stream.Write", 14, error::kWrite,
     "0001 0004 00000022 00000001 0000000A 0001 00000002 0000 00000003 00000002 7800 0002"},
    // The name's status is not looked at: the table holds what the host
    // put into the buffer, here nothing.
    {"value.SymbolToText", 2, error::kOk,
     "0001 0004 00000022 00000001 0000000A 0001 00000002 0000 00000003 00000002 7800 0001 00"},
    // Statuses of the end sequence are not looked at.
    {"stream.FinishWriting", 1, error::kOk, kGoodFile},
    {"stream.Close", 1, error::kOk, kGoodFile},
};
INSTANTIATE_TEST_SUITE_P(Table, SaveFaults, ::testing::ValuesIn(kSaveFaults));

// The result codes a save may answer.
const std::set<ErrorCode> kSaveCodes = {
    error::kOk,          error::kListAccess,     error::kFromLingo,
    error::kDeleteFile,  error::kCreateFile,     error::kOpenStream,
    error::kWriteHeader, error::kPositionStream, error::kGetStreamPosition,
    error::kWrite,       error::kCreateStream,   error::kMemory,
    error::kResolvePath};

// Every host call of a save of every kind of value, failed in turn: the
// save answers one of its codes and gives back every reference, value,
// handle, lock and stream, whichever call it was.
TEST_F(SaveOperationTest, EveryHostCallFailingInTurnLeavesNothingBehind) {
  const HostValue v = Value(kEveryKindValue);
  FailEveryCallInTurn(
      host, [&] { ASSERT_EQ(Save(v), error::kOk); }, "file2.Prepare",
      [&](const std::string& what) {
        const ErrorCode code = Save(v);
        EXPECT_TRUE(kSaveCodes.count(code)) << what << ": " << code;
      });
}

}  // namespace
