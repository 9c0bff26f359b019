// - as FILE (standard input for reading, standard output for saving), load
// --pretty, and the limit that a refused save names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

// These tests run the command with - in place of a file name and pass the output of one run to the
// next as input, comparing it with what a save under a real name gives. Each test has its own
// temporary folder from the fixture. The limit suite builds values one step too large, sends them
// through standard input and checks the whole error message. The last test covers words that begin
// with a slash.
class PipeTest : public testing::Test {
 protected:
  TempDir folder_;
};

TEST_F(PipeTest, SaveToStandardOutputWritesTheFilesBytes) {
  const std::string file = folder_.file("f.sbx");
  ASSERT_EQ(runStashbox({"save", file, "[#a: 1, #b: \"x\"]"}).status, 0);
  const CommandRun run = runStashbox({"save", "-", "[#a: 1, #b: \"x\"]"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, readBytes(cli_test::PathFromUtf8(file)));
  // A file of this name in the current folder would mean that - had been taken as a path.
  EXPECT_FALSE(std::filesystem::exists("-"));

  const CommandRun load = runStashbox({"load", "-"}, run.out);
  EXPECT_EQ(load.status, 0) << load.err;
  EXPECT_EQ(load.out, "[#a: 1, #b: \"x\"]\n");
}

#ifndef _WIN32
// The piped file lives in a private folder of the temporary folder, gone
// when the command ends, also after a failure.
TEST_F(PipeTest, NothingIsLeftInTheTemporaryFolder) {
  const std::string file = folder_.file("f.sbx");
  ASSERT_EQ(runStashbox({"save", file, "[1]"}).status, 0);
  const std::filesystem::path temporary = folder_.path() / "tmp";
  std::filesystem::create_directory(temporary);
  const char* before = std::getenv("TMPDIR");
  // The text is copied because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = before != nullptr ? before : "";
  // The command runs inside this process, so it sees the changed variable. The checks up to the
  // restore are EXPECT and not ASSERT: an early return would leave TMPDIR changed for later tests.
  setenv("TMPDIR", temporary.c_str(), 1);
  EXPECT_EQ(runStashbox({"load", "-"}, readBytes(cli_test::PathFromUtf8(file))).status, 0);
  EXPECT_EQ(runStashbox({"load", "-"}, "damaged").status, 1);
  EXPECT_EQ(runStashbox({"save", "-", "[2]"}).status, 0);
  // A symbol of 63 characters is one more than the 62 allowed, so this save fails.
  EXPECT_EQ(runStashbox({"save", "-", "#" + std::string(63, 'x')}).status, 1);
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    // Unset and empty are different states, so a variable that was missing is removed again.
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
}
#endif

TEST_F(PipeTest, DamagedStandardInputIsNamedInTheMessage) {
  // The explicit length of 2 is needed: built from the literal alone, the string would end at its
  // leading zero byte and the input would be empty.
  const CommandRun run = runStashbox({"load", "-"}, std::string("\x00\x01", 2));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "stashbox: standard input: error 5004: read error (at byte 2: the file ends inside "
            "the header)\n");
}

TEST_F(PipeTest, PrettyTextReadsBackToTheSameValue) {
  // Covers both kinds of empty list and a point, which stay on one line, inside lists that are
  // broken over several lines.
  const std::string value = "[#a: [1, [#b: [], \"c\": [:]]], #d: point(1, 2), #e: []]";
  const std::string file = folder_.file("f.sbx");
  ASSERT_EQ(runStashbox({"save", file, value}).status, 0);
  const CommandRun pretty = runStashbox({"load", file, "--pretty"});
  EXPECT_EQ(pretty.out,
            "[\n"
            "  #a: [\n"
            "    1,\n"
            "    [\n"
            "      #b: [],\n"
            "      \"c\": [:]\n"
            "    ]\n"
            "  ],\n"
            "  #d: point(1, 2),\n"
            "  #e: []\n"
            "]\n");
  const std::string again = folder_.file("again.sbx");
  ASSERT_EQ(runStashbox({"save", again, "-"}, pretty.out).status, 0);
  // Equal files show that the added line breaks and indents changed nothing in the value.
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(again)), readBytes(cli_test::PathFromUtf8(file)));
}

// A save refused with 5002 says which limit of the file the value breaks,
// the first one the module meets.
struct LimitCase {
  const char* name;
  std::string value;
  const char* limit;
};

// Puts the separator between parts only: repeated("0", 3, ", ") gives "0, 0, 0", and 0 times gives
// an empty string.
std::string repeated(const std::string& part, int times, const std::string& separator = "") {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i > 0 ? separator : "") + part;
  return out;
}

// Each symbol is distinct, so each one counts toward the limit: a count of 3 gives "[#s0, #s1,
// #s2]".
std::string manySymbols(int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += (i > 0 ? ", #s" : "#s") + std::to_string(i);
  return out + "]";
}

// Each value must break its own limit and no other. In the symbols row the inner list has 65535
// entries, just within the list limit; the second list repeats #s0 and #s1, which count once, so
// #more is the 65,536th symbol and #last the 65,537th.
const LimitCase kLimitCases[] = {
    {"long symbol name", "[#ok, #" + std::string(70, 'x') + "]",
     "a symbol name of 70 characters, at most 62"},
    {"long list", "[" + repeated("0", 65536, ", ") + "]",
     "a list of 65536 entries, at most 65,535"},
    {"deep lists", repeated("[", 1001) + repeated("]", 1001),
     "lists nested 1001 or more levels deep, at most 1,000"},
    {"too many symbols", "[" + manySymbols(65535) + ", " + manySymbols(2) + ", #more, #last]",
     "the 65,537th symbol, at most 65,536"},
};

class LimitTest : public PipeTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, ARefusedSaveNamesTheLimit) {
  const std::string file = folder_.file("f.sbx");
  const CommandRun run = runStashbox({"save", file, "-"}, GetParam().value);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "stashbox: " + file + ": error 5002: could not convert from Lingo value (" +
                         GetParam().limit + ")\n");
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, testing::ValuesIn(kLimitCases), [](const auto& info) {
  std::string name = info.param.name;
  // Googletest does not accept spaces in test names, so "long list" becomes long_list.
  for (char& c : name) c = c == ' ' ? '_' : c;
  return name;
});

// A word that begins with / is a file name on every system, never an
// option in the Windows style.
TEST_F(PipeTest, AWordThatBeginsWithSlashIsAFileName) {
  // The folder does not exist, so the error that names the whole path shows that the word was used
  // as a file name.
  const CommandRun run = runStashbox({"load", "/no-such-folder/x.sav"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("/no-such-folder/x.sav: error 9"), std::string::npos) << run.err;
  const CommandRun help = runStashbox({"/help"});
  EXPECT_EQ(help.status, 2);
  EXPECT_NE(help.err.find("unknown subcommand /help"), std::string::npos) << help.err;
}

}  // namespace
