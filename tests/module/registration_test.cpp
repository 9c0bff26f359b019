// Register: the load-control option and the method table in the host's
// registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/exports.h"
#include "host/ids.h"
#include "host/interfaces.h"
#include "host_fixture.h"

namespace {

const std::string kSixteenSpaces(16, ' ');

// The method table line by line, its spacing spelled out.
const std::vector<std::string> kMethodTableLines = {
    "xtra stashBox",
    "",  // line 2: a comment of our own, checked on its own
    "* savePropsToDisk string fileName, any value, * -- optional propList with the following "
    "entries:",
    "--" + kSixteenSpaces + "#type: fileType" + std::string(7, ' ') + "Mac filetype (Mac-only)",
    "--" + kSixteenSpaces + "#creator: creator" + std::string(5, ' ') +
        "Mac file creator (Mac-only)",
    "--" + kSixteenSpaces + "#prefsFolder: true" + std::string(4, ' ') +
        "save the file to the OS prefs folder",
    "* loadPropsFromDisk string fileName, * -- ",
    "* stashBoxGetError integer error -- ",
    " --returns error description",
};

// Gives one more line than there are line feeds: "a\n\nb" becomes "a", "" and "b". A feed at the
// very end would add an empty last line, so the line count in the test also catches that.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

class RegistrationTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    HostUnknown* object = nullptr;
    ASSERT_EQ(DllGetInterface(host.xtra(), &kXtraClassId, &kRegistrationInterfaceId, &object),
              kStatusOk);
    // The cast down from HostUnknown is valid because the id asked for above is that of the
    // registration interface.
    registration = static_cast<HostRegistrationInterface*>(object);
    // Creating the object logs calls of its own; without this they would come before those of
    // Register in the comparisons.
    host.log().clear();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, and the pointer is still null then.
    if (registration != nullptr) registration->Release();
    HostTest::TearDown();
  }
  HostStatus doRegister() { return registration->Register(host.registry(), host.xtraDictionary()); }

  HostRegistrationInterface* registration = nullptr;
};

TEST_F(RegistrationTest, WritesTheLoadControlOptionThenTheMethodTable) {
  ASSERT_EQ(doRegister(), kStatusOk);
  // Each entry is added first and then filled by a Put with its value type and key, so the log
  // shows two such pairs, the load-control option ahead of the method table.
  EXPECT_EQ(host.log().lines(), (std::vector<std::string>{
                                    "registry.AddRegistryEntry(XtraClass, LoadControlEntry)",
                                    "dictionary.Put(3, \"XtraLoadControlOptions\")",
                                    "registry.AddRegistryEntry(XtraClass, ScriptingInterface)",
                                    "dictionary.Put(9, \"msgTable\")",
                                }));

  const std::vector<hostsim::RegistryEntry>& entries = host.registryEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].classId, kXtraClassId);
  EXPECT_EQ(entries[0].interfaceId, kLoadControlEntryId);
  EXPECT_EQ(entries[0].entryType, 3);
  EXPECT_EQ(entries[0].key, "XtraLoadControlOptions");
  EXPECT_EQ(entries[0].data, (std::vector<uint8_t>{3, 0, 0, 0}));  // int32 3, little-endian
  EXPECT_EQ(entries[0].size, 0);

  EXPECT_EQ(entries[1].classId, kXtraClassId);
  EXPECT_EQ(entries[1].interfaceId, kScriptingInterfaceId);
  EXPECT_EQ(entries[1].entryType, 9);
  EXPECT_EQ(entries[1].key, "msgTable");
  EXPECT_EQ(entries[1].size, 0);
}

TEST_F(RegistrationTest, MethodTableIsNineLinesJoinedByLineFeeds) {
  ASSERT_EQ(doRegister(), kStatusOk);
  ASSERT_EQ(host.registryEntries().size(), 2u);
  const std::vector<uint8_t>& data = host.registryEntries()[1].data;
  // Fatal, because back() and end() - 1 below need at least one byte.
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data.back(), 0) << "zero-terminated";
  // Leaves out the terminator, so that the search for a zero byte below finds just those inside
  // the text.
  const std::string text(data.begin(), data.end() - 1);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find('\0'), std::string::npos);

  std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), kMethodTableLines.size()) << text;
  EXPECT_EQ(lines[1].substr(0, 2), "--") << "line 2 is a comment";
  // The wording of this line is free as long as it starts with two dashes; emptying it matches the
  // placeholder in the expected table.
  lines[1].clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], kMethodTableLines[i]) << "line " << i + 1;
  }
}

// Register does not look for entries from an earlier call: two calls leave four, with the second
// pair after the first.
TEST_F(RegistrationTest, EveryCallWritesBothEntriesAgain) {
  ASSERT_EQ(doRegister(), kStatusOk);
  ASSERT_EQ(doRegister(), kStatusOk);
  ASSERT_EQ(host.registryEntries().size(), 4u);
  EXPECT_EQ(host.registryEntries()[2].key, "XtraLoadControlOptions");
  EXPECT_EQ(host.registryEntries()[3].key, "msgTable");
}

// Describes one fault and how far Register gets before it ends.
struct FailureCase {
  const char* name;
  const char* op;
  // Counts from 1 and per operation, so 2 with dictionary.Put means the Put for the method table.
  int k;  // the failing call of op
  hostsim::Fault fault;
  HostStatus expected;
  size_t hostCalls;    // AddRegistryEntry and Put calls made
  size_t entriesKept;  // entries stored before the failure stay stored
};

// A value unlike the other statuses expected here, so finding it in the result shows that the
// host's status was passed on unchanged.
constexpr HostStatus kOddStatus = static_cast<HostStatus>(0x8004ABCDu);

class RegistrationFailureTest : public RegistrationTest,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RegistrationFailureTest, FirstFailureEndsRegisterWithItsStatus) {
  const FailureCase& c = GetParam();
  // Set after SetUp has created the object, so the fault can only strike calls made by Register.
  host.faults().failOn(c.op, c.k, c.fault);
  EXPECT_EQ(doRegister(), c.expected);
  // The failing call is logged too, so it is part of the expected number.
  EXPECT_EQ(host.log().lines().size(), c.hostCalls) << host.log().text();
  EXPECT_EQ(host.registryEntries().size(), c.entriesKept);
}

// The calls run add, put, add, put. A failure of the second add is therefore call 3, with one
// entry kept. A failing Put leaves its own entry out of the count: the first Put fails at call 2
// with 0 entries, the second at call 4 with 1. In the last two rows the add reports success but
// gives no entry; Register then ends with kStatusNoInterface and makes no Put for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationFailureTest,
    ::testing::Values(
        FailureCase{
            "FirstAddEntry", "registry.AddRegistryEntry", 1, {kOddStatus}, kOddStatus, 1, 0},
        FailureCase{"FirstPut", "dictionary.Put", 1, {kOddStatus}, kOddStatus, 2, 0},
        FailureCase{
            "SecondAddEntry", "registry.AddRegistryEntry", 2, {kOddStatus}, kOddStatus, 3, 1},
        FailureCase{"SecondPutIsTheResult", "dictionary.Put", 2, {kOddStatus}, kOddStatus, 4, 1},
        // Success without an entry to put into: refused instead of a crash.
        FailureCase{"FirstAddEntryHandsOutNothing",
                    "registry.AddRegistryEntry",
                    1,
                    {kStatusOk, true},
                    kStatusNoInterface,
                    1,
                    0},
        FailureCase{"SecondAddEntryHandsOutNothing",
                    "registry.AddRegistryEntry",
                    2,
                    {kStatusOk, true},
                    kStatusNoInterface,
                    3,
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
