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

// [#a: "x"]: a value record of 22 bytes, 38 bytes in all.
constexpr const char* kValue = "[#a: \"x\"]";
const char* const kGoodFile =
    "0001 0004"               // version, header size
    "00000022"                // table at 34
    "00000001"                // one symbol
    "0000000A 0001"           // property list of one pair
    "00000002 0000"           // #a
    "00000003 00000002 7800"  // "x"
    "0002 6100";              // "a"

// The lines after file location's last call, the binding of the path.
std::vector<std::string> AfterLocation(const std::vector<std::string>& lines) {
  auto bound = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("file2.SetPath", 0) == 0; });
  return {bound == lines.end() ? lines.begin() : bound + 1, lines.end()};
}

// The whole file is put together in memory before the file is touched;
// then it reaches the file in a write of the header's first 4 bytes and
// one of each chunk, without a position call.
TEST_F(SaveOperationTest, HostCallsInOrder) {
  const HostValue v = Value(kValue);
  host.log().clear();
  ASSERT_EQ(Save(v), error::kOk);
  const std::vector<std::string> expected = {
      "memory.NewHandle(4096)",  // the file's bytes
      "memory.LockHandle()",
      "memory.NewHandle(4096)",  // the table's entries
      "memory.LockHandle()",
      "value.SymbolToText(#a, 64)",  // a new symbol, right into its entry: it must fit
                                     // (the lookup's first 128 numbers are its own)
      // Only now is the old file replaced.
      "file2.Prepare()",
      "file2.Exists()",
      "file2.CreateFile()",
      "file2.GetStream(0)",
      "stream.Open(2, 1)",
      "stream.Write(4)",   // version and header size
      "stream.Write(30)",  // the table's position and count, the value: its chunk
      "stream.Write(4)",   // the table: its chunk
      // The end: the stream, the table's memory, the file's, then file2.
      "stream.FinishWriting()",
      "stream.Close()",
      "stream.Release()",
      "memory.UnlockHandle()",
      "memory.FreeHandle()",
      "memory.UnlockHandle()",
      "memory.FreeHandle()",
      "file2.Release()",
  };
  EXPECT_EQ(
      AfterLocation(LinesOf(host.log(), {"file2.", "stream.", "memory.", "value.SymbolToText"})),
      expected);
  EXPECT_EQ(hexBytes(FileBytes()), hexBytes(bytesFromHex(kGoodFile)));
}

// The header's first 4 bytes take a write of their own; then each chunk
// of the value and of the table is one write, in the file's order. A small
// value fits one chunk of each; a large one takes as many chunks as its
// bytes need, and never a position call.
TEST_F(SaveOperationTest, OneWriteForTheHeaderThenOneForEachChunk) {
  struct Case {
    const char* value;
    size_t writes;
  };
  const Case cases[] = {
      {"1", 2},
      {"[1, 2, 3]", 2},
      {"[#a: [#b: [#c: \"long text\"]], #d: 2.5]", 3},
  };
  for (const Case& c : cases) {
    host.log().clear();
    ASSERT_EQ(Save(c.value), error::kOk);
    EXPECT_EQ(host.log().matching("stream.Write").size(), c.writes) << c.value;
    // Open, the writes, finish, close, release.
    EXPECT_EQ(host.log().matching("stream.").size(), c.writes + 4) << c.value;
  }
  host.log().enable(false);
  std::string big = "[";
  for (int i = 0; i < 20000; ++i) big += (i ? ", #s" : "#s") + std::to_string(i % 500);
  big += "]";
  const HostValue v = Value(big);
  host.log().enable(true);
  host.log().clear();
  ASSERT_EQ(Save(v), error::kOk);
  // 120,018 bytes of header and value in chunks of 4, 64 and 64 KiB; the
  // table's 500 names in one chunk of 4 KiB.
  const std::vector<std::string> writes = host.log().matching("stream.Write");
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes.front(), "stream.Write(4)");
  // The chunks, and the lookup's own table of 128 symbol numbers doubled
  // to 256 and 512 in the host's memory, the host numbering the 500
  // symbols one after another.
  EXPECT_EQ(host.log().matching("memory.NewHandle").size(), 3u + 1u + 2u);
  EXPECT_TRUE(host.log().matching("stream.GetPosition").empty());
  EXPECT_TRUE(host.log().matching("stream.SetPosition").empty());
  EXPECT_TRUE(host.log().matching("memory.ResizeHandle").empty());
  const Bytes file = FileBytes();
  EXPECT_EQ(LoadBe32(file.data() + 4), 120018u);
}

// Chunks end where they end: a record that does not fit the rest of one
// begins the next, and a text runs on over as many as it needs. The file
// is the same bytes as one built in one piece: records of every length
// cross the ends of the value's chunks, names cross the table's, and a
// long text converted to Mac Roman crosses several.
TEST_F(SaveOperationTest, RecordsAndTextsRunOnOverChunksAsTheFileHasThem) {
  host.log().enable(false);
  HostValueInterface* values = host.values();
  HostListInterface* lists = host.lists();
  HostValue list = kVoidValue;
  lists->NewList(&list);
  // 4,000 times an integer, a symbol and a text, then the long text.
  Bytes record = Concat({Be32(7), Be16(12001)});
  std::vector<std::string> names;
  const auto put = [&](const Bytes& bytes) {
    record.insert(record.end(), bytes.begin(), bytes.end());
  };
  const auto append = [&](HostValue item) {
    lists->AppendToList(&list, &item);
    host.release(item);
  };
  for (uint32_t i = 0; i < 4000; ++i) {
    HostValue number = kVoidValue;
    values->MakeIntegerValue(static_cast<int32_t>(i), &number);
    append(number);
    put(Be32(1));
    put(Be32(i));
    const std::string name = "name_" + std::to_string(i % 1500);
    HostSymbol symbol = 0;
    values->InternSymbol(name.c_str(), &symbol);
    HostValue sym = kVoidValue;
    values->MakeSymbolValue(symbol, &sym);
    append(sym);
    if (i < 1500) names.push_back(name);
    put(Be32(2));
    put(Be16(static_cast<uint16_t>(i % 1500)));
    // 1 to 300 letters and an accented one: 0xE9 is Mac Roman's 0x8E.
    const std::string text = std::string(1 + i * 7 % 300, 't') + "\xe9";
    append(host.makeString(text));
    Bytes stored(text.begin(), text.end());
    stored.back() = 0x8E;
    stored.push_back(0);
    put(Be32(3));
    put(Be32(static_cast<uint32_t>(stored.size())));
    put(stored);
  }
  std::string longText(300000, 'x');
  for (size_t at = 0; at < longText.size(); at += 997) longText[at] = '\xe9';
  append(host.makeString(longText));
  Bytes stored(longText.begin(), longText.end());
  for (uint8_t& b : stored) b = b == 0xE9 ? 0x8E : b;
  stored.push_back(0);
  put(Be32(3));
  put(Be32(static_cast<uint32_t>(stored.size())));
  put(stored);
  Held(list);

  ASSERT_EQ(Save(list), error::kOk);
  const Bytes file = FileBytes();
  ASSERT_EQ(file.size(), SavedFile(record, names).size());
  EXPECT_TRUE(file == SavedFile(record, names));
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
  EXPECT_EQ(LoadBe32(file.data() + 4), file.size()) << "table position is the file's end";
  EXPECT_EQ(LoadBe32(file.data() + 8), 0u);
  // The file's buffer is the only memory; no entry is written after the value.
  EXPECT_EQ(host.log().matching("memory.NewHandle"),
            std::vector<std::string>{"memory.NewHandle(4096)"});
  EXPECT_TRUE(host.log().matching("value.SymbolToText").empty());
  EXPECT_EQ(host.log().matching("stream.Write").back(),
            "stream.Write(" + std::to_string(file.size() - 4) + ")");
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
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(Path("f"))));
}

// A failed create on a new name is followed by the question whether a
// file is there now, and only where the host says so by its removal; a
// failed create after an old file was deleted asks nothing more.
TEST_F(SaveOperationTest, AFailedCreateRemovesOnlyAFileItLeftOnANewName) {
  struct Case {
    const char* what;
    bool fileBefore;
    bool madeTheFile;  // CreateFile made it and still answered failure
    std::vector<std::string> file2Calls;
    bool fileAfter;
  };
  const Case cases[] = {
      {"new name, nothing made",
       false,
       false,
       {"file2.Prepare", "file2.Exists", "file2.CreateFile", "file2.Exists", "file2.Release"},
       false},
      {"new name, the file made",
       false,
       true,
       {"file2.Prepare", "file2.Exists", "file2.CreateFile", "file2.Exists", "file2.DeleteFile",
        "file2.Release"},
       false},
      {"old file replaced, the file made",
       true,
       true,
       {"file2.Prepare", "file2.Exists", "file2.DeleteFile", "file2.CreateFile", "file2.Release"},
       true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(PathFromUtf8(Path("f")));
    if (c.fileBefore) PutFile(Bytes(3, 0xEE));
    const HostValue v = Value(kValue);
    host.log().clear();
    host.faults().failOn("file2.CreateFile", 1, {kStatusFailed, !c.madeTheFile});
    EXPECT_EQ(Save(v), error::kCreateFile) << c.what;
    std::vector<std::string> calls = host.log().names("file2.");
    calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), "file2.Prepare"));
    EXPECT_EQ(calls, c.file2Calls) << c.what;
    EXPECT_EQ(std::filesystem::exists(PathFromUtf8(Path("f"))), c.fileAfter) << c.what;
    host.faults().clear();
  }
}

struct SaveFault {
  const char* op;
  int k;
  ErrorCode expected;
  const char* fileAfter;  // hex; null: no file
  bool fileBefore = false;
  HostStatus status = kStatusFailed;
  bool didItsWork = false;  // the operation did what it was asked and still failed
};
void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.op << " #" << c.k; }

class SaveFaults : public PersistTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaults, EndWithTheirCodeAndLeaveThisFile) {
  const SaveFault& c = GetParam();
  const Bytes before(3, 0xEE);
  if (c.fileBefore) PutFile(before);
  const HostValue v = Value(kValue);
  host.faults().failOn(c.op, c.k, {c.status, !c.didItsWork});
  EXPECT_EQ(Save(v), c.expected);
  if (c.fileAfter == nullptr) {
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(Path("f"))));
  } else {
    EXPECT_EQ(hexBytes(FileBytes()), hexBytes(bytesFromHex(c.fileAfter)));
  }
}

// What a failed save leaves. Before the file is replaced, the old file as
// it was. After a new name's file is created, nothing: the save removes
// what it created. A file it replaced is gone already; what was written of
// its successor stays, and loads as damaged.
const char* const kOldFile = "EEEEEE";

const SaveFault kSaveFaults[] = {
    {"callback.CreateInstance", 1, error::kResolvePath, nullptr},
    {"pathname.Check", 1, error::kResolvePath, nullptr, false, kStatusFileNotFound},
    // Putting the file together in memory: the old file stays.
    {"memory.NewHandle", 1, error::kMemory, kOldFile, true},  // the file's bytes
    {"memory.LockHandle", 1, error::kMemory, kOldFile, true},
    {"memory.NewHandle", 2, error::kMemory, kOldFile, true},  // the table's entries
    // (The symbol lookup's first 128 numbers are its own: no handle here.)
    {"list.GetEntry", 1, error::kListAccess, kOldFile, true},
    // Replacing the file.
    {"file2.Prepare", 1, error::kDeleteFile, nullptr},
    {"file2.Prepare", 1, error::kDeleteFile, kOldFile, true},  // the old file stays
    {"file2.DeleteFile", 1, error::kDeleteFile, kOldFile, true},
    {"file2.CreateFile", 1, error::kCreateFile, nullptr},
    // The file made and failure answered: on a new name the save removes
    // it; where it replaced a file, the empty file stays, as every failure
    // after the old file is gone leaves what was written.
    {"file2.CreateFile", 1, error::kCreateFile, nullptr, false, kStatusFailed, true},
    {"file2.CreateFile", 1, error::kCreateFile, "", true, kStatusFailed, true},
    // A new name.
    {"file2.GetStream", 1, error::kCreateStream, nullptr},
    {"stream.Open", 1, error::kOpenStream, nullptr},
    {"stream.Write", 1, error::kWriteHeader, nullptr},  // version and header size
    {"stream.Write", 2, error::kWrite, nullptr},        // the value's chunk
    {"stream.Write", 3, error::kWrite, nullptr},        // the table's chunk
    {"stream.FinishWriting", 1, error::kWrite, nullptr},
    {"stream.Close", 1, error::kWrite, nullptr},
    // A file replaced.
    {"file2.GetStream", 1, error::kCreateStream, "", true},
    {"stream.Open", 1, error::kOpenStream, "", true},
    {"stream.Write", 1, error::kWriteHeader, "", true},
    {"stream.Write", 2, error::kWrite, "0001 0004", true},
    {"stream.Write", 3, error::kWrite,
     "0001 0004 00000022 00000001 0000000A 0001 00000002 0000"
     "00000003 00000002 7800",
     true},  // the table's chunk
    // A symbol without its name would load as some other symbol: refused
    // while the file is put together, so the old file stays.
    {"value.SymbolToText", 1, error::kFromLingo, kOldFile, true},
    {"value.SymbolToText", 1, error::kFromLingo, nullptr},
    // The stream may hold the last bytes until it is finished and closed:
    // a failure there is a failed write, never success.
    {"stream.FinishWriting", 1, error::kWrite, kGoodFile, true},
    {"stream.Close", 1, error::kWrite, kGoodFile, true},
};
INSTANTIATE_TEST_SUITE_P(Table, SaveFaults, ::testing::ValuesIn(kSaveFaults));

// A value that cannot be stored is refused before the file is touched:
// the user's old file stays byte for byte.
TEST_F(SaveOperationTest, EachRefusalKeepsTheOldFile) {
  host.log().enable(false);
  std::string deep;
  for (int i = 0; i < 1001; ++i) deep += "[";
  deep += std::string(1001, ']');
  std::string tooLong = "[";
  for (int i = 0; i < 65536; ++i) tooLong += i ? ", 0" : "0";
  tooLong += "]";
  std::string manySymbols = "[";
  for (int i = 0; i < 65537; ++i) manySymbols += (i ? ", #s" : "#s") + std::to_string(i);
  manySymbols += "]";
  struct Case {
    const char* what;
    std::string value;
  };
  const Case cases[] = {
      {"a symbol name of 63 characters", "[#ok, #" + std::string(63, 'n') + "]"},
      {"a list of 65,536 entries", tooLong},
      {"1,001 levels of nesting", deep},
      {"the 65,537th symbol", manySymbols},
  };
  const Bytes good = bytesFromHex(kGoodFile);
  for (const Case& c : cases) {
    PutFile(good);
    EXPECT_EQ(Save(c.value), error::kFromLingo) << c.what;
    EXPECT_EQ(hexBytes(FileBytes()), hexBytes(good)) << c.what;
  }
}

// A save cut short anywhere in its writes (a crash, a full disk) leaves a
// prefix of the file; the load refuses every one of them.
TEST_F(SaveOperationTest, EveryCutOfASavedFileIsRefused) {
  host.log().enable(false);
  for (const char* text : {kValue, "[1, 2.5, \"s\"]", "\"text\"", "[#a: [#b: #c], #d: 1]", "7"}) {
    ASSERT_EQ(Save(text), error::kOk);
    const Bytes whole = FileBytes();
    for (size_t n = 0; n < whole.size(); ++n) {
      PutFile(Bytes(whole.begin(), whole.begin() + n), "cut");
      HostValue v;
      EXPECT_NE(Load(&v, "cut"), error::kOk) << text << " cut to " << n;
      host.release(v);
    }
  }
}

// The result codes a save may answer.
// No position is taken or set: never 6005 or 6006.
const std::set<ErrorCode> kSaveCodes = {
    error::kOk,           error::kListAccess, error::kFromLingo,   error::kDeleteFile,
    error::kCreateFile,   error::kOpenStream, error::kWriteHeader, error::kWrite,
    error::kCreateStream, error::kMemory,     error::kResolvePath};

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
