// File location: the file name and the #prefsFolder option to a file2
// interface bound to a path, and every way that can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "location_fixture.h"

namespace {

// Follows the plain case, with a full path and no options, through the host log. The exact lists
// also fix the arguments, so a changed size or flag fails here.
TEST_F(LocationTest, BindsTheNamedPathThroughTheHostsPathnameSteps) {
  const std::string file = dir.file("plain.sav");
  // A save takes the file name and then the value. The list [1] is that value and plays no part in
  // finding the file.
  const Located located = locate(Lingo::kSave, file, {"[1]"});
  ASSERT_EQ(located.code, error::kOk);
  ASSERT_NE(located.file2, nullptr);
  const std::string quoted = valuetext::QuoteText(file);
  // A single instance is created. The separate file object is needed for the preferences folder
  // alone and must not appear here.
  EXPECT_EQ(host.log().matching("callback.CreateInstance"),
            std::vector<std::string>{"callback.CreateInstance(File2Class, File2Interface)"});
  EXPECT_EQ(host.log().matching("pathname."), (std::vector<std::string>{
                                                  "pathname.SetFromText(" + quoted + ", -1, 0, 0)",
                                                  "pathname.GetText(256, 0)",
                                                  "pathname.PathnameStep()",
                                                  "pathname.Check(0)",
                                                  "pathname.TextStep(" + quoted + ")",
                                                  "pathname.Release()",
                                              }));
  EXPECT_EQ(host.log().matching("file2."),
            (std::vector<std::string>{"file2.NewPathname()", bindingOf(file)}));
  // The binding comes before the pathname is given back.
  const std::vector<std::string> names = host.log().names();
  // Pathname.Release is the last call, so file2 is not released by the location step. It is handed
  // to the caller with its reference.
  EXPECT_EQ(names.back(), "pathname.Release");
}

// Where the options put the file. The first argument is always the file
// name "f.sav" in the test's folder.
struct OptionsCase {
  const char* name;
  // The method decides where options are expected: as the third argument of a save, as the second
  // of a load.
  int32_t method;
  // Written as value text and parsed by the host, in the order they follow the file name.
  std::vector<std::string> otherArgs;
  bool inPreferencesFolder;
};

class OptionsTest : public LocationTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsTest, OnlyAPrefsFolderEntryInTheLastExpectedArgumentCounts) {
  const OptionsCase& c = GetParam();
  const std::string file = dir.file("f.sav");
  // With the option, the name is bare because the preferences folder is put in front of it.
  // Otherwise the name carries the test's own folder and must be bound unchanged.
  const std::string name = c.inPreferencesFolder ? "f.sav" : file;
  std::vector<HostValue> args = {lingo.fileName(name)};
  for (const std::string& text : c.otherArgs) args.push_back(host.parse(text));
  const Located located = locate(c.method, args);
  // The arguments are given back before the results are examined, so the bound file2 has to stand
  // without them.
  for (HostValue& arg : args) host.release(arg);

  ASSERT_EQ(located.code, error::kOk);
  ASSERT_NE(located.file2, nullptr);
  EXPECT_EQ(boundPath(), bindingOf(c.inPreferencesFolder ? inPreferencesFolder(name) : name));
  // The file object is created once when the folder is needed and not at all otherwise. The search
  // text does not match File2Class, since a 2 follows File there.
  EXPECT_EQ(host.log().matching("callback.CreateInstance(FileClass").size(),
            c.inPreferencesFolder ? 1u : 0u);
}

// The argument count must be exact: with four arguments to a save, or three to a load, the option
// is ignored even where it is present. It also has to be a property of a property list, so a bare
// symbol, a string or a linear list holding the symbol changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    ::testing::Values(
        OptionsCase{"SaveWithoutOptions", Lingo::kSave, {"[1]"}, false},
        OptionsCase{"SavePrefsFolderTrue", Lingo::kSave, {"[1]", "[#prefsFolder: 1]"}, true},
        // The entry's value is never examined.
        OptionsCase{"SavePrefsFolderFalse", Lingo::kSave, {"[1]", "[#prefsFolder: 0]"}, true},
        OptionsCase{"SavePrefsFolderString", Lingo::kSave, {"[1]", "[#prefsFolder: \"no\"]"}, true},
        OptionsCase{"SaveSymbolsIgnoreCase", Lingo::kSave, {"[1]", "[#PREFSFOLDER: 1]"}, true},
        OptionsCase{"SaveAmongOtherEntries",
                    Lingo::kSave,
                    {"[1]", "[#type: \"TEXT\", #prefsFolder: 1, #creator: \"ttxt\"]"},
                    true},
        OptionsCase{"SaveTypeAndCreatorOnly",
                    Lingo::kSave,
                    {"[1]", "[#type: \"TEXT\", #creator: \"ttxt\"]"},
                    false},
        OptionsCase{"SaveFourArguments",
                    Lingo::kSave,
                    {"[1]", "[#prefsFolder: 1]", "[#prefsFolder: 1]"},
                    false},
        OptionsCase{"SaveOptionsAsLinearList", Lingo::kSave, {"[1]", "[#prefsFolder]"}, false},
        OptionsCase{"SaveOptionsAsSymbol", Lingo::kSave, {"[1]", "#prefsFolder"}, false},
        OptionsCase{"SaveOptionsAsString", Lingo::kSave, {"[1]", "\"prefsFolder\""}, false},
        OptionsCase{"SaveEmptyOptions", Lingo::kSave, {"[1]", "[:]"}, false},
        // A save's second argument is the value, never the options.
        OptionsCase{"SaveValueIsNoOptions", Lingo::kSave, {"[#prefsFolder: 1]"}, false},
        OptionsCase{"LoadWithoutOptions", Lingo::kLoad, {}, false},
        OptionsCase{"LoadPrefsFolder", Lingo::kLoad, {"[#prefsFolder: 1]"}, true},
        OptionsCase{"LoadThreeArguments", Lingo::kLoad, {"0", "[#prefsFolder: 1]"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Failures of the step. Options with a counted entry value, so that the
// ledger sees whether the entry was given back.
constexpr const char* kPrefsOptions = "[#prefsFolder: \"on\"]";
// Differs from kStatusFileNotFound, which has an error of its own. This lets the tests tell
// whether a status is passed on, as for the binding, or ignored.
constexpr HostStatus kOddStatus = static_cast<HostStatus>(0x8004ABCDu);

struct FailureCase {
  const char* name;
  bool withPrefsFolder;
  const char* op;  // the failing host operation
  // Counted from 1 over the calls of that operation. CreateInstance may run twice, first for the
  // file object and then for file2, so the number selects which of them fails.
  int k;           // its failing call
  hostsim::Fault fault;
  ErrorCode expected;
  bool file2Kept;  // the host made file2: it stays the caller's
};

class FailureTest : public LocationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, GivesBackPathnameFileAndEntryAndLeavesFile2ToTheCaller) {
  const FailureCase& c = GetParam();
  // The fault has to be set before locate runs, as the whole sequence of host calls happens inside
  // it.
  host.faults().failOn(c.op, c.k, c.fault);
  const Located located = c.withPrefsFolder ? locate(Lingo::kSave, "f.sav", {"[1]", kPrefsOptions})
                                            : locate(Lingo::kSave, dir.file("f.sav"), {"[1]"});
  EXPECT_EQ(located.code, c.expected);
  EXPECT_EQ(located.file2 != nullptr, c.file2Kept);
  // Checked apart from the returned pointer: a file2 that was made holds exactly one reference,
  // the caller's, even though the step failed. One that was not made holds none.
  EXPECT_EQ(host.ledger().references("file2"), c.file2Kept ? 1 : 0);
  // Pathname and file object are internal to the step, so none of their references may outlive it,
  // whichever call failed.
  EXPECT_EQ(host.ledger().references("pathname"), 0);
  EXPECT_EQ(host.ledger().references("file"), 0);
  // SetPath is logged even when it fails, so a binding shows up in that case alone. In the other
  // cases the step must stop before it tries to bind.
  EXPECT_EQ(boundPath().empty(), std::string(c.op) != "file2.SetPath");
}

// The first CreateInstance call means different things: without the option it makes file2, with it
// the file object. The same fault therefore expects kCreateFile2 in one case and kCreateFileObject
// in another. From NewPathname on, file2 exists and is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(
        FailureCase{"NoFileObject",
                    true,
                    "callback.CreateInstance",
                    1,
                    {},
                    error::kCreateFileObject,
                    false},
        FailureCase{"NoFile2", false, "callback.CreateInstance", 1, {}, error::kCreateFile2, false},
        FailureCase{"NoFile2AfterTheFileObject",
                    true,
                    "callback.CreateInstance",
                    2,
                    {},
                    error::kCreateFile2,
                    false},
        FailureCase{"NoPathname", false, "file2.NewPathname", 1, {}, error::kCreatePathname, true},
        FailureCase{"NoPathnameInPrefsFolder",
                    true,
                    "file2.NewPathname",
                    1,
                    {},
                    error::kCreatePathname,
                    true},
        FailureCase{"CheckFindsNoFile",
                    false,
                    "pathname.Check",
                    1,
                    {kStatusFileNotFound, false},
                    error::kFileNotFound,
                    true},
        FailureCase{"CheckFindsNoFileInPrefsFolder",
                    true,
                    "pathname.Check",
                    1,
                    {kStatusFileNotFound, false},
                    error::kFileNotFound,
                    true},
        FailureCase{"BindingFails",
                    false,
                    "file2.SetPath",
                    1,
                    {kOddStatus},
                    ErrorCode::FromHostStatus(kOddStatus),
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// Of the statuses Check can return, file not found ends the step. Another failure is passed over
// and the path is bound as usual.
TEST_F(LocationTest, ACheckFailureOtherThanFileNotFoundGoesOn) {
  host.faults().failOn("pathname.Check", 1, {kOddStatus, false});
  const std::string file = dir.file("f.sav");
  const Located located = locate(Lingo::kLoad, file);
  EXPECT_EQ(located.code, error::kOk);
  EXPECT_EQ(boundPath(), bindingOf(file));
  // TextStep comes right after Check in the normal order, so one logged call shows that the
  // sequence went on past the failed check.
  EXPECT_EQ(host.log().matching("pathname.TextStep").size(), 1u);
}

TEST_F(LocationTest, StatusesOfTheOtherPathnameStepsAreNotLookedAt) {
  // The three faults are set together and apply to one locate call, so the step has to get past
  // all of them in the same run.
  for (const char* op : {"pathname.SetFromText", "pathname.PathnameStep", "pathname.TextStep"}) {
    host.faults().failOn(op, 1, {kOddStatus, false});
  }
  const std::string file = dir.file("f.sav");
  const Located located = locate(Lingo::kLoad, file);
  EXPECT_EQ(located.code, error::kOk);
  EXPECT_EQ(boundPath(), bindingOf(file));
}

// With no arguments there is no name to convert. The empty log shows that the count is tested
// first and no object is created that would need releasing.
TEST_F(LocationTest, MissingFileNameIsRefusedBeforeAnyHostCall) {
  std::vector<HostValue> none;
  const Located located = locate(Lingo::kSave, none);
  EXPECT_EQ(located.code, error::kResolvePath);
  EXPECT_EQ(located.file2, nullptr);
  EXPECT_TRUE(host.log().lines().empty()) << host.log().text();
}

// A name must fit the 256-byte name buffer with its zero; a longer one
// would be cut to the name of another file. The host converts the name
// into a buffer of 256 bytes; only a text that fills it is converted once
// more, with a byte more room, to tell 255 bytes from more.
struct NameLengthCase {
  size_t length;  // of the whole name, the test's folder included
  ErrorCode expected;
  // Held as text because the sizes are cut out of log lines and compared without converting them
  // to numbers.
  std::vector<std::string> conversionSizes;  // of each ValueToText call
};

class NameLengthTest : public LocationTest, public ::testing::WithParamInterface<NameLengthCase> {};

TEST_P(NameLengthTest, NamesUpTo255BytesFitAndLongerOnesAreRefused) {
  const NameLengthCase& c = GetParam();
  const std::string folder = dir.file("");
  // The subtraction below is unsigned. With a folder longer than the shortest tested name of 254
  // bytes it would wrap to a huge length, so the test stops here instead.
  ASSERT_LT(folder.size(), 254u);
  // Pads the name to the exact total. With a folder of 40 bytes and a length of 255, 215 letters
  // are added.
  const std::string name = folder + std::string(c.length - folder.size(), 'n');
  const Located located = locate(Lingo::kSave, name, {"[1]"});
  EXPECT_EQ(located.code, c.expected);

  std::vector<std::string> sizes;
  for (const std::string& line : host.log().matching("value.ValueToText")) {
    // The size is the last argument, so the search runs from the end, where commas inside the file
    // name cannot mislead it. For a line ending in ", 256)", skipping two characters and dropping
    // the closing bracket leaves 256.
    const size_t comma = line.rfind(", ");
    sizes.push_back(line.substr(comma + 2, line.size() - comma - 3));
  }
  EXPECT_EQ(sizes, c.conversionSizes);
  if (c.expected == error::kOk) {
    EXPECT_EQ(boundPath(), bindingOf(name));
  } else {
    EXPECT_EQ(located.file2, nullptr);
    // A name that is too long is refused before any object is created, so the failure leaves
    // nothing to give back.
    EXPECT_TRUE(host.log().matching("callback.").empty()) << host.log().text();
  }
}

// 254 bytes and the zero take 255, so the first conversion is known to be complete. 255 bytes fill
// the buffer, and the second conversion, with room for 256, still finds 255 and accepts. For 256
// and 555 bytes the second one finds 256, which is enough to refuse.
INSTANTIATE_TEST_SUITE_P(Lengths, NameLengthTest,
                         ::testing::Values(NameLengthCase{254, error::kOk, {"256"}},
                                           NameLengthCase{255, error::kOk, {"256", "257"}},
                                           NameLengthCase{256, error::kPathTooLong, {"256", "257"}},
                                           NameLengthCase{
                                               555, error::kPathTooLong, {"256", "257"}}),
                         [](const auto& info) { return std::to_string(info.param.length); });

// Every host call of a save into the preferences folder, in order: the
// entry's value goes back as soon as the path is built, the file object
// only at the end, after the pathname.
TEST_F(LocationTest, PrefsFolderCallsComeInOrder) {
  const Located located = locate(Lingo::kSave, "f.sav", {"[1]", kPrefsOptions});
  ASSERT_EQ(located.code, error::kOk);
  const std::string path = valuetext::QuoteText(inPreferencesFolder("f.sav"));
  // The whole log is compared, so an added, missing or moved host call fails the test. The entry
  // is released without a call that reads it, and file2 has no release because it goes to the
  // caller.
  EXPECT_EQ(host.log().lines(), (std::vector<std::string>{
                                    "value.ValueToText(\"f.sav\", 256)",
                                    "value.GetValueType([#prefsFolder: \"on\"])",
                                    "value.MakeSymbolValue(#prefsFolder)",
                                    "list.GetProperty([#prefsFolder: \"on\"], #prefsFolder)",
                                    "callback.CreateInstance(FileClass, FileInterface)",
                                    "value.ReleaseValue(\"on\")",
                                    "callback.CreateInstance(File2Class, File2Interface)",
                                    "file2.NewPathname()",
                                    "pathname.SetFromText(" + path + ", -1, 0, 0)",
                                    "pathname.GetText(256, 0)",
                                    "pathname.PathnameStep()",
                                    "pathname.Check(0)",
                                    "pathname.TextStep(" + path + ")",
                                    "file2.SetPath(" + path + ")",
                                    "pathname.Release()",
                                    "file.Release()",
                                }));
}

// What a failure in the preferences folder gives back, and in which order:
// the pathname, then the file object, then the entry's value if still held.
struct EndCase {
  const char* name;
  const char* op;  // fails on its call k, or null
  int k;
  hostsim::Fault fault;
  // Makes the test choose a name one byte too long for the folder, a failure that needs no host
  // fault.
  bool nameTooLong;  // for the folder
  ErrorCode expected;
  // The names of the calls that follow the property lookup, through to the end of the log. They
  // show both how far the step got and the order of its releases.
  std::vector<std::string> afterGetProperty;
};

// GoogleTest finds this overload by itself and uses it to describe the parameter in its output.
// Without it, the struct would be shown as raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class PrefsFolderEndTest : public LocationTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PrefsFolderEndTest, GivesBackWhatItHoldsInOrder) {
  const EndCase& c = GetParam();
  if (c.op != nullptr) host.faults().failOn(c.op, c.k, c.fault);
  // Directory, separator, name and zero come to 257 bytes. With a directory of 40 characters the
  // name gets 215 letters: 40 + 1 + 215 + 1 = 257, one more than fits. The other cases use a short
  // name of 5.
  const std::string name(c.nameTooLong ? 256 - systemDirectory().size() - 1 : 5, 'f');
  EXPECT_EQ(locate(Lingo::kSave, name, {"[1]", kPrefsOptions}).code, c.expected);
  std::vector<std::string> names = host.log().names();
  const auto found = std::find(names.begin(), names.end(), "list.GetProperty");
  // If the lookup was never logged, found is the end of the list and found + 1 below would be out
  // of range.
  ASSERT_NE(found, names.end());
  EXPECT_EQ(std::vector<std::string>(found + 1, names.end()), c.afterGetProperty);
}

// The entry's value is released once the path is built. A path that is too long fails before that,
// so the value is still held and goes back after the file object. In the cases for file2 and Check
// it has already gone, and the file object is released last.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsFolderEndTest,
    ::testing::Values(EndCase{"NoFileObject",
                              "callback.CreateInstance",
                              1,
                              {},
                              false,
                              error::kCreateFileObject,
                              {"callback.CreateInstance", "value.ReleaseValue"}},
                      EndCase{"PathTooLong",
                              nullptr,
                              0,
                              {},
                              true,
                              error::kPathTooLong,
                              {"callback.CreateInstance", "file.Release", "value.ReleaseValue"}},
                      EndCase{"NoFile2",
                              "callback.CreateInstance",
                              2,
                              {},
                              false,
                              error::kCreateFile2,
                              {"callback.CreateInstance", "value.ReleaseValue",
                               "callback.CreateInstance", "file.Release"}},
                      EndCase{"CheckFindsNoFile",
                              "pathname.Check",
                              1,
                              {kStatusFileNotFound, false},
                              false,
                              error::kFileNotFound,
                              {"callback.CreateInstance", "value.ReleaseValue",
                               "callback.CreateInstance", "file2.NewPathname",
                               "pathname.SetFromText", "pathname.GetText", "pathname.PathnameStep",
                               "pathname.Check", "pathname.Release", "file.Release"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Directory, separator, name and zero must fit in 256 bytes.
TEST_F(LocationTest, PathInPrefsFolderOfExactly256BytesFitsAndOneMoreIsRefused) {
  // The 2 stands for the separator and the closing zero. A directory of 40 characters leaves 214
  // for the name: 40 + 1 + 214 + 1 = 256.
  const size_t longest = 256 - systemDirectory().size() - 2;
  const std::string fits(longest, 'p');
  EXPECT_EQ(locate(Lingo::kSave, fits, {"[1]", kPrefsOptions}).code, error::kOk);
  EXPECT_EQ(boundPath(), bindingOf(inPreferencesFolder(fits)));
  // Confirms the sum against the path the fixture builds, so the test really sits on the limit and
  // not just below it.
  EXPECT_EQ(inPreferencesFolder(fits).size() + 1, 256u);

  // The first locate created a file2 of its own. Without clearing the log, its line would be found
  // by the last check below.
  host.log().clear();
  const Located refused = locate(Lingo::kSave, fits + "p", {"[1]", kPrefsOptions});
  EXPECT_EQ(refused.code, error::kPathTooLong);
  EXPECT_EQ(refused.file2, nullptr);
  // The length is settled while the path is being built, before file2 is created, so the caller
  // gets no object to release.
  EXPECT_TRUE(host.log().matching("callback.CreateInstance(File2Class").empty());
}

#ifndef _WIN32
// The user's configuration folder stands for the system directory here,
// so these can be arranged.

TEST_F(LocationTest, NoConfigurationFolderIsNoSystemDirectory) {
  // Both settings are removed so that neither can supply a folder. The missing directory must give
  // its own error, not be taken for an empty path.
  configHome.unset();
  home.unset();
  const Located located = locate(Lingo::kSave, "f.sav", {"[1]", kPrefsOptions});
  EXPECT_EQ(located.code, error::kNoSystemDirectory);
  EXPECT_EQ(located.file2, nullptr);
}

TEST_F(LocationTest, DirectoryOf255CharactersOrMoreAlwaysFails) {
  for (size_t length : {255u, 256u, 400u}) {
    // The slash counts as one character, so length - 1 letters follow it. At 255 characters, the
    // directory and its closing zero already fill the 256 bytes.
    configHome.set("/" + std::string(length - 1, 'd'));
    EXPECT_EQ(locate(Lingo::kSave, "f", {"[1]", kPrefsOptions}).code, error::kPathTooLong)
        << length;
  }
  // Even the one-letter name fails: 254 + 1 for the separator + 1 for the name + 1 for the zero
  // makes 257.
  configHome.set("/" + std::string(253, 'd'));  // 254 characters: room for nothing but "/"
  EXPECT_EQ(locate(Lingo::kSave, "f", {"[1]", kPrefsOptions}).code, error::kPathTooLong);
}
#endif

}  // namespace
