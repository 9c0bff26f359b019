// The value writer: what each failing host getter answers, who frees the
// handles of codes 5 and 20, and the refusals of what a file cannot hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "persist/saved_value_format.h"
#include "tests/persist/persist_fixture.h"

namespace {

using namespace persist_test;
using ValueWriterTest = PersistTest;

struct GetterFault {
  const char* value;
  const char* op;
  hostsim::Fault fault;
  ErrorCode expected;
};
void PrintTo(const GetterFault& c, std::ostream* os) {
  *os << c.value << ", " << c.op << (c.fault.handOutNull ? " (null)" : "");
}

class GetterFaults : public PersistTest, public ::testing::WithParamInterface<GetterFault> {};

TEST_P(GetterFaults, EndTheWriteWithTheirCode) {
  const GetterFault& c = GetParam();
  const HostValue v = Value(c.value);
  host.faults().failOn(c.op, 1, c.fault);
  EXPECT_EQ(Save(v), c.expected);
  // The writer works in memory: a refused value never reaches the disk.
  if (c.expected != error::kOk) {
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(Path("f"))));
  }
}

constexpr hostsim::Fault kNull = {kStatusFailed, true};
constexpr hostsim::Fault kStored = {kStatusFailed, false};  // handed out, status still nonzero

const GetterFault kGetterFaults[] = {
    {"short12(1)", "misc.GetType12Value", kNull, error::kFromLingo},
    {"short16(1)", "misc.GetType16Value", kNull, error::kFromLingo},
    {"short17(1)", "misc.GetType17Value", kStored, error::kFromLingo},
    {"pair11(1, 2)", "misc.GetType11Record", kNull, error::kFromLingo},
    {"quad18(x\"01020304\")", "long.GetType18Value", kNull, error::kFromLingo},
    // Code 19 answers "write error", unlike its neighbours.
    {"double19(1.5)", "double.GetType19Value", kNull, error::kWrite},
    {"media5(x\"01\")", "media.GetType5Handle", kNull, error::kFromLingo},
    // The handle that came with the failing status is freed all the same.
    {"media5(x\"01\")", "media.GetType5Handle", kStored, error::kFromLingo},
    // Code 20's status is not looked at, but no handle means nothing to write.
    {"media20(x\"01\")", "media.GetType20Handle", kNull, error::kFromLingo},
    {"media20(x\"01\")", "media.GetType20Handle", kStored, error::kOk},
    {"\"s\"", "value.GetStringPointer", kNull, error::kFromLingo},
    {"[1]", "list.GetEntry", kNull, error::kListAccess},
    {"[1]", "list.GetEntry", kStored, error::kListAccess},
    {"[#a: 1]", "list.GetPropertyName", kNull, error::kListAccess},
    {"[#a: 1]", "list.GetPropertyName", kStored, error::kListAccess},
    {"[#a: 1]", "list.GetEntry", kNull, error::kListAccess},
    {"[1]", "list.CountEntries", {-1, true}, error::kFromLingo},
    {"#a", "memory.NewHandle", kNull, error::kMemory},
};
INSTANTIATE_TEST_SUITE_P(Table, GetterFaults, ::testing::ValuesIn(kGetterFaults));

// Code 5 hands out a copy that the writer frees; code 20 the value's own
// handle, which must survive every save, also a failing one.
TEST_F(ValueWriterTest, HandlesOfCode5AreFreedAndThoseOfCode20Kept) {
  struct Case {
    const char* value;
    const char* failing;  // null: none
    int nth;
    ErrorCode expected;
  };
  // Lock #1 is the value buffer's, #2 the payload handle's; write #2 is
  // the value's, after the handle is done with.
  const Case cases[] = {
      {"media5(x\"0a0b\")", nullptr, 0, error::kOk},
      {"media5(x\"0a0b\")", "memory.LockHandle", 2, error::kMemory},
      {"media5(x\"0a0b\")", "stream.Write", 2, error::kWrite},
      {"media20(x\"0a0b\")", nullptr, 0, error::kOk},
      {"media20(x\"0a0b\")", "memory.LockHandle", 2, error::kMemory},
      {"media20(x\"0a0b\")", "stream.Write", 2, error::kWrite},
  };
  for (const Case& c : cases) {
    const HostValue v = Value(c.value);
    const std::string before = CountsText(host.ledger().counts());
    host.log().clear();
    if (c.failing != nullptr) host.faults().failOn(c.failing, c.nth);
    EXPECT_EQ(Save(v), c.expected) << c.value << " " << c.nth;
    EXPECT_EQ(host.print(v), c.value) << "the value keeps its bytes";
    EXPECT_EQ(CountsText(host.ledger().counts()), before) << c.value << " " << c.nth;
    EXPECT_TRUE(host.ledger().takeMisuses().empty());
    // Beside the value buffer's own handle, only a handle of code 5 is freed.
    const bool ours = std::string(c.value).rfind("media5", 0) == 0;
    EXPECT_EQ(host.log().matching("memory.FreeHandle").size(), ours ? 2u : 1u) << c.value;
    host.faults().clear();
  }
}

// A list's entries as value text: n copies of item.
std::string ListText(size_t n, std::string_view item, bool properties = false) {
  std::string text = "[";
  for (size_t i = 0; i < n; ++i) {
    if (i) text += ", ";
    if (properties) text += std::to_string(i) + ": ";
    text += item;
  }
  return text + (n == 0 && properties ? ":]" : "]");
}

TEST_F(ValueWriterTest, AListOf65535EntriesIsStoredWhole) {
  host.log().enable(false);
  ASSERT_EQ(Save(ListText(format::kMaxEntries, "VOID")), error::kOk);
  const Bytes file = FileBytes();
  ASSERT_EQ(file.size(), 12u + 6u + 4u * format::kMaxEntries);
  EXPECT_EQ(hexBytes(Bytes(file.begin() + 12, file.begin() + 18)), "00 00 00 07 FF FF");
  HostValue loaded;
  ASSERT_EQ(Load(&loaded), error::kOk);
  EXPECT_EQ(host.lists()->CountEntries(&loaded), 65535);
  host.release(loaded);
}

// More entries than the 16-bit count holds: refused before the count, so
// the file never claims a count that differs from what follows.
TEST_F(ValueWriterTest, MoreThan65535EntriesAreRefusedBeforeTheCount) {
  host.log().enable(false);
  struct Case {
    bool properties;
    const char* code;
  };
  for (const Case& c : {Case{false, "00000007"}, Case{true, "0000000A"}}) {
    EXPECT_EQ(Save(ListText(format::kMaxEntries + 1, "1", c.properties)), error::kFromLingo)
        << c.code;
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(Path("f")))) << c.code;
  }
}

std::string Nested(uint32_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST_F(ValueWriterTest, NestingUpToTheBoundSavesAndLoads) {
  host.log().enable(false);
  const std::string text = Nested(format::kMaxNesting, "#deep");
  ASSERT_EQ(Save(text), error::kOk);
  ExpectLoads(text);
}

TEST_F(ValueWriterTest, NestingBeyondTheBoundIsRefused) {
  host.log().enable(false);
  EXPECT_EQ(Save(Nested(format::kMaxNesting + 1)), error::kFromLingo);
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(Path("f"))));
}

TEST_F(ValueWriterTest, AListThatHoldsItselfIsRefused) {
  for (const char* entries : {"[]", "[1, [2]]"}) {
    HostValue list = host.parse(entries);
    ASSERT_EQ(host.lists()->AppendToList(&list, &list), kStatusOk);
    EXPECT_EQ(Save(list), error::kFromLingo) << entries;
    host.clearList(list);
    host.release(list);
  }
}

// A name the table's 63-byte buffer would cut is refused when the symbol
// first enters the table, before any name is written.
TEST_F(ValueWriterTest, SymbolNamesUpTo62CharactersAreStoredExactly) {
  const std::string name62(format::kMaxSymbolNameLength, 'n');
  ASSERT_EQ(Save("[#" + name62 + ", #" + name62 + "]"), error::kOk);
  EXPECT_EQ(
      hexBytes(FileBytes()),
      hexBytes(SavedFile(bytesFromHex("00000007 0002 00000002 0000 00000002 0000"), {name62})));
  ExpectLoads("[#" + name62 + ", #" + name62 + "]");

  for (uint32_t length : {format::kMaxSymbolNameLength + 1, uint32_t{200}}) {
    const std::string longer(length, 'n');
    host.log().clear();
    EXPECT_EQ(Save("[#a, #" + longer + "]"), error::kFromLingo) << length;
    // The file saved before stays as it was.
    EXPECT_EQ(
        hexBytes(FileBytes()),
        hexBytes(SavedFile(bytesFromHex("00000007 0002 00000002 0000 00000002 0000"), {name62})));
  }
}

// Symbols s0, s1, ... in lists of at most 65535 entries.
std::string ManySymbols(uint32_t n) {
  std::string text = "[";
  for (uint32_t i = 0; i < n; ++i) {
    if (i % 32768 == 0)
      text += i ? "], [" : "[";
    else
      text += ", ";
    text += "#s" + std::to_string(i);
  }
  return text + "]]";
}

TEST_F(ValueWriterTest, SixtyFiveThousandFiveHundredThirtySixSymbolsFitAndNoMore) {
  host.log().enable(false);
  const std::string all = ManySymbols(format::kMaxSymbols);
  ASSERT_EQ(Save(all), error::kOk);
  const Bytes file = FileBytes();
  EXPECT_EQ(hexBytes(Bytes(file.begin() + 8, file.begin() + 12)), "00 01 00 00");
  ExpectLoads(all);

  EXPECT_EQ(Save(ManySymbols(format::kMaxSymbols + 1)), error::kFromLingo);
}

}  // namespace
