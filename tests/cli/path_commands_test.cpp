// stashbox get, set and remove: a part of the value named by a path, the
// file saved again through the module, and the old file kept when the
// module refuses the new value.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::entriesBeside;
using cli_test::readBytes;
using cli_test::runStashbox;

// One value with the kinds of key and nesting the cases need: symbol, string and integer keys, a
// list and a list of lists. The tables below depend on its order and counts, such as 7: #seven
// being the fourth entry, so a change here means changing their expected text.
const char* const kSettings =
    "[#window: [#width: 640, #height: 480], #recent: [\"a.txt\", \"b.txt\"], "
    "\"file name\": \"x\", 7: #seven, #scores: [[1, 2], [3]]]";

class PathCommandsTest : public testing::Test {
 protected:
  // A fatal failure here skips the test's body, so no test runs against a file that was not saved.
  // Parameterized cases get their own fixture, and so start from kSettings again.
  void SetUp() override { ASSERT_EQ(runStashbox({"save", file_, kSettings}).status, 0); }
  // Returns standard output alone: if load fails, the caller's comparison of the text fails
  // instead of a status check.
  std::string load() { return runStashbox({"load", file_}).out; }

  TempDir folder_;
  const std::string file_ = folder_.file("settings.sbx");
};

struct GetCase {
  const char* path;
  const char* printed;
};

// A bare name finds a symbol property, a quoted step a string key, and a bare number a position
// even in a property list. So "4" gives the fourth entry, whose key is 7, and "scores.1.2" takes
// [1, 2] from [[1, 2], [3]] and then its second entry, 2.
const GetCase kGetCases[] = {
    {"window", "[#width: 640, #height: 480]"},
    {"window.width", "640"},
    {"WINDOW.Height", "480"},  // as Lingo matches symbol properties
    {"recent.2", "\"b.txt\""},
    {"\"file name\"", "\"x\""},
    {"4", "#seven"},  // a position in the property list
    {"scores.1.2", "2"},
    {"window.1", "640"},
};

class GetTest : public PathCommandsTest, public testing::WithParamInterface<GetCase> {};

TEST_P(GetTest, PrintsTheValueAtThePath) {
  const CommandRun run = runStashbox({"get", file_, GetParam().path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(GetParam().printed) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Paths, GetTest, testing::ValuesIn(kGetCases));

// In JSON a property list becomes an array of [key, value] pairs, which keeps the order of
// entries, and a symbol is wrapped in an object, which tells it from a string.
TEST_F(PathCommandsTest, GetPrintsJsonAndPrettyText) {
  EXPECT_EQ(runStashbox({"get", file_, "window", "--json"}).out,
            R"({"proplist":[[{"symbol":"width"},640],[{"symbol":"height"},480]]})"
            "\n");
  EXPECT_EQ(runStashbox({"get", file_, "scores", "--pretty"}).out,
            "[\n  [\n    1,\n    2\n  ],\n  [\n    3\n  ]\n]\n");
}

// A path that names no value fails with exit status 1 and names the step.
struct MissingCase {
  const char* path;
  const char* says;  // after "stashbox: FILE: "
};

// Steps count from 1, and the message quotes the path walked so far as the thing that lacks the
// next step. In "window.width.x" the walk reaches 640 at 'window.width', so step 3 fails. The last
// row shows that string keys match by exact case, though symbols do not.
const MissingCase kMissingCases[] = {
    {"colour", "step 1 'colour': the value has no property #colour"},
    {"window.depth", "step 2 'depth': 'window' has no property #depth"},
    {"recent.3", "step 2 '3': 'recent' has 2 entries"},
    {"recent.first", "step 2 'first': 'recent' is a list, whose entries have positions, not names"},
    {"window.width.x", "step 3 'x': 'window.width' is no list: 640"},
    {"\"File name\"", "step 1 '\"File name\"': the value has no property \"File name\""},
};

class MissingPathTest : public PathCommandsTest, public testing::WithParamInterface<MissingCase> {};

// get and remove must fail with the very same text. set is not run here because it adds a property
// that is missing at the last step, as "window.depth" does in the changes below.
TEST_P(MissingPathTest, NamesTheStepAndChangesNothing) {
  const std::string before = readBytes(cli_test::PathFromUtf8(file_));
  const std::string expected = "stashbox: " + file_ + ": " + GetParam().says + "\n";
  const CommandRun get = runStashbox({"get", file_, GetParam().path});
  EXPECT_EQ(get.status, 1);
  EXPECT_EQ(get.err, expected);
  const CommandRun remove = runStashbox({"remove", file_, GetParam().path});
  EXPECT_EQ(remove.status, 1);
  EXPECT_EQ(remove.err, expected);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(file_)), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, MissingPathTest, testing::ValuesIn(kMissingCases));

struct ChangeCase {
  // The first entry is the subcommand, and the test inserts the file after it.
  std::vector<std::string> args;  // after the file
  const char* loaded;             // the file's value afterwards
};

// The expected text spells out the whole value, so a change that disturbed a neighbouring entry
// would show. recent has 2 entries, which makes position 3 the one just past the end, where set
// appends.
const ChangeCase kChangeCases[] = {
    {{"set", "window.width", "800"},
     "[#window: [#width: 800, #height: 480], #recent: [\"a.txt\", \"b.txt\"], \"file name\": "
     "\"x\", 7: #seven, #scores: [[1, 2], [3]]]"},
    {{"set", "window.depth", "24"},  // a missing last step is added
     "[#window: [#width: 640, #height: 480, #depth: 24], #recent: [\"a.txt\", \"b.txt\"], "
     "\"file name\": \"x\", 7: #seven, #scores: [[1, 2], [3]]]"},
    {{"set", "recent.3", "\"c.txt\""},  // the position after the last entry appends
     "[#window: [#width: 640, #height: 480], #recent: [\"a.txt\", \"b.txt\", \"c.txt\"], "
     "\"file name\": \"x\", 7: #seven, #scores: [[1, 2], [3]]]"},
    {{"set", "\"file name\"", "[1]"},
     "[#window: [#width: 640, #height: 480], #recent: [\"a.txt\", \"b.txt\"], \"file name\": "
     "[1], 7: #seven, #scores: [[1, 2], [3]]]"},
    {{"set", "scores.2", "{\"point\": [1, 2]}", "--json"},
     "[#window: [#width: 640, #height: 480], #recent: [\"a.txt\", \"b.txt\"], \"file name\": "
     "\"x\", 7: #seven, #scores: [[1, 2], point(1, 2)]]"},
    {{"remove", "recent.1"},
     "[#window: [#width: 640, #height: 480], #recent: [\"b.txt\"], \"file name\": \"x\", 7: "
     "#seven, #scores: [[1, 2], [3]]]"},
    {{"remove", "window"},
     "[#recent: [\"a.txt\", \"b.txt\"], \"file name\": \"x\", 7: #seven, #scores: [[1, 2], [3]]]"},
};

class ChangeTest : public PathCommandsTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, SavesTheChangedValue) {
  std::vector<std::string> args = GetParam().args;
  // Turns {"set", "window.width", "800"} into {"set", FILE, "window.width", "800"}.
  args.insert(args.begin() + 1, file_);
  const CommandRun run = runStashbox(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(load(), std::string(GetParam().loaded) + "\n");
  // Nothing is left beside the file.
  EXPECT_EQ(cli_test::entriesBeside(folder_.path()), 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeTest, testing::ValuesIn(kChangeCases));

// The VALUE is well-formed text, so the failure comes from the module when the new value is
// converted. That is why the status is 1 and not the 2 of a usage error, and why the old bytes
// have to survive a change already under way.
TEST_F(PathCommandsTest, AValueTheModuleRefusesLeavesTheOldFileAsItWas) {
  const std::string before = readBytes(cli_test::PathFromUtf8(file_));
  // 63 characters is one more than the limit of 62, the shortest name that is refused.
  const std::string longName(63, 'n');
  const CommandRun run = runStashbox({"set", file_, "window.width", "#" + longName});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "stashbox: " + file_ +
                         ": error 5002: could not convert from Lingo value (a symbol name of 63 "
                         "characters, at most 62)\n");
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(file_)), before);
  EXPECT_EQ(cli_test::entriesBeside(folder_.path()), 1);
}

TEST_F(PathCommandsTest, AFileInThePreferencesFolderIsChangedInItsPlace) {
  const std::filesystem::path prefs = cli_test::usePrefsFolder(folder_.path());
  // The process id keeps test processes running at the same time from sharing a file, should they
  // share the preferences folder.
  const std::string name = "stashbox-path-test-" + std::to_string(cli_test::processId()) + ".sbx";
  // A destructor does the removal so that it also happens when an ASSERT returns early. The
  // overload with an error code is used because an exception leaving a destructor would end the
  // program.
  struct Cleanup {
    std::filesystem::path file;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  } cleanup{prefs / name};
  ASSERT_EQ(runStashbox({"save", name, "[#a: 1]", "--prefs-folder"}).status, 0);
  const CommandRun set = runStashbox({"set", name, "a", "2", "--prefs-folder"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(runStashbox({"get", name, "a", "--prefs-folder"}).out, "2\n");
  // The changed file must have taken the old one's place, with no file of the temporary name left
  // beside it.
  EXPECT_FALSE(std::filesystem::exists(prefs / (name + ".stashbox-new")));
  // The command was given a bare name, but the message must show the full path in the preferences
  // folder.
  EXPECT_EQ(runStashbox({"get", name, "b", "--prefs-folder"}).err,
            "stashbox: " + cli_test::Utf8FromPath(prefs / name) +
                ": step 1 'b': the value has no property #b\n");
}

// With "-" as the file there is nothing to save over, so the changed bytes come out on standard
// output. Feeding them to a second command proves that they form a complete file.
TEST_F(PathCommandsTest, AChangeOfStandardInputGoesToStandardOutput) {
  const std::string before = readBytes(cli_test::PathFromUtf8(file_));
  const CommandRun run = runStashbox({"set", "-", "window.width", "1"}, before);
  ASSERT_EQ(run.status, 0) << run.err;
  const CommandRun loaded = runStashbox({"get", "-", "window"}, run.out);
  EXPECT_EQ(loaded.out, "[#width: 1, #height: 480]\n");
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(file_)), before);
}

struct BadPath {
  const char* path;
  const char* says;
};

// Positions count characters from 1: in "window..width" the name fills 1 to 6, the first dot is 7,
// and the empty step is at 8. In the last row three UTF-8 bytes make one character, U+4E2D,
// counted as character 1 of its step.
const BadPath kBadPaths[] = {
    {"", "PATH '': an empty step at character 1"},
    {"window..width", "PATH 'window..width': an empty step at character 8"},
    {"recent.0", "PATH 'recent.0': step '0' is no position from 1 to 2147483647"},
    {"\"open", "PATH '\"open': the quoted step from character 1 has no end"},
    {"\"a\"b", "PATH '\"a\"b': a '.' must follow the quoted step at character 4"},
    {"window.\xE4\xB8\xAD",  // a character that Lingo's text cannot hold
     "PATH 'window.\xE4\xB8\xAD': step '\xE4\xB8\xAD' cannot name a Lingo property: character 1: "
     "U+4E2D"},
};

class BadPathTest : public PathCommandsTest, public testing::WithParamInterface<BadPath> {};

TEST_P(BadPathTest, IsAUsageError) {
  const CommandRun run = runStashbox({"get", file_, GetParam().path});
  EXPECT_EQ(run.status, 2);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves
  // further text free. The message has no file name, since the mistake is in the path alone.
  EXPECT_EQ(run.err.rfind("stashbox: " + std::string(GetParam().says), 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Paths, BadPathTest, testing::ValuesIn(kBadPaths));

// The host keeps the first spelling of a symbol it meets: the file's own
// spelling wins over VALUE's and a step's, and a symbol new to the file
// keeps VALUE's.
struct SpellingCase {
  std::vector<std::string> args;  // after FILE
  // Used by the row whose VALUE is "-", which is read from here.
  std::string input;              // standard input
  std::string loaded;
};

// The rows start from `[#window: [#width: 640], #Other: 1]`. In the first, #WINDOW and #Width come
// back in the file's spelling, while #New, which the file lacks, stays as typed. The others do the
// same for bracketed steps, for VALUE from standard input and for JSON.
const SpellingCase kSpellingCases[] = {
    {{"set", "other", "[#WINDOW, #Width, #New]"},
     "",
     "[#window: [#width: 640], #Other: [#window, #width, #New]]"},
    {{"set", "[#WINDOW].[#WIDTH]", "5"}, "", "[#window: [#width: 5], #Other: 1]"},
    {{"set", "other", "-"},
     "[#WIDTH: #Window]",
     "[#window: [#width: 640], #Other: [#width: #window]]"},
    {{"set", "other", "--json", "{\"symbol\": \"WINDOW\"}"},
     "",
     "[#window: [#width: 640], #Other: #window]"},
    {{"set", "[#OTHER]", "#WIDTH"}, "", "[#window: [#width: 640], #Other: #width]"},
    {{"remove", "[#WINDOW].[#WIDTH]"}, "", "[#window: [:], #Other: 1]"},
};

TEST_F(PathCommandsTest, TheFilesSpellingOfASymbolWins) {
  for (const SpellingCase& c : kSpellingCases) {
    // The loop runs inside one test, so the file is saved anew for each row; otherwise a row would
    // see the spellings and values the row before it left.
    ASSERT_EQ(runStashbox({"save", file_, "[#window: [#width: 640], #Other: 1]"}).status, 0);
    std::vector<std::string> args{c.args[0], file_};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const CommandRun run = runStashbox(args, c.input);
    EXPECT_EQ(run.status, 0) << c.args[1] << ": " << run.err;
    EXPECT_EQ(load(), c.loaded + "\n") << c.args[1];
  }
}

// The file does not exist, and a command that tried to read it would fail with status 1. Status 2
// therefore shows that the arguments were checked first: VALUE, then a path with an empty step,
// then a bracket without an end.
TEST_F(PathCommandsTest, AMistakeInValueOrPathIsFoundBeforeTheFileIsRead) {
  const std::string missing = folder_.file("missing.sbx");
  EXPECT_EQ(runStashbox({"set", missing, "a", "[1"}).status, 2);
  EXPECT_EQ(runStashbox({"set", missing, "a..b", "1"}).status, 2);
  EXPECT_EQ(runStashbox({"get", missing, "[#a"}).status, 2);
}

}  // namespace
