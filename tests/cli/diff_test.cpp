// stashbox diff: values compared by structure, one line per difference
// with its path, and the exit statuses diff gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "client/forms/value_diff.h"
#include "hostsim/host.h"
#include "hostsim/values/held_value.h"
#include "tests/cli/run_command.h"
#include "tests/support/scoped_environment.h"

namespace {

using cli_test::CommandRun;
using cli_test::runStashbox;

// The two values are written as text and saved by the command before they are compared. Status 0
// means equal and 1 means different; the output must match to the last newline.
struct Case {
  const char* name;
  const char* first;
  const char* second;
  int status;
  const char* out;
};

// Paths count list entries from 1, join levels with dots, and put keys that are not plain symbols
// in brackets. A removed entry has its position in the first list and an added one its position in
// the second: moving 1 from the front of [1, 2, 3, 4] to the end gives "- 1: 1" and "+ 4: 1". A
// property that occurs twice cannot be named by its key, so its position stands instead. In the
// long strings, 45 characters up to the second sentence and 16 for "the quick brown " put the
// first difference at character 62.
const Case kCases[] = {
    {"equal", "[#a: 1, #b: [1, 2]]", "[#a: 1, #b: [1, 2]]", 0, ""},
    {"the order of properties does not count", "[#a: 1, #b: 2]", "[#b: 2, #a: 1]", 0, ""},
    // Each file is loaded on a host of its own, which keeps its spelling.
    {"a key's spelling", "[#Width: 1]", "[#width: 1]", 1, "- Width: 1\n+ width: 1\n"},
    {"a symbol's spelling", "[#a: #x]", "[#a: #X]", 1, "a: #x -> #X\n"},
    {"an entry put in front", "[#l: [1, 2, 3]]", "[#l: [0, 1, 2, 3]]", 1, "+ l.1: 0\n"},
    {"an entry changed among others", "[1, 2, 3, 4]", "[1, 2, 9, 4]", 1, "3: 3 -> 9\n"},
    {"a moved entry", "[1, 2, 3, 4]", "[2, 3, 4, 1]", 1, "- 1: 1\n+ 4: 1\n"},
    {"a nested list aligned too", "[[1, 2], [3]]", "[[1, 2, 5], [3]]", 1, "+ 1.3: 5\n"},
    {"nested change", "[#window: [#width: 640, #height: 480]]",
     "[#window: [#width: 800, #height: 480]]", 1, "window.width: 640 -> 800\n"},
    {"appended entry", "[#recent: [\"a.txt\", \"b.txt\"]]",
     "[#recent: [\"a.txt\", \"b.txt\", \"c.txt\"]]", 1, "+ recent.3: \"c.txt\"\n"},
    {"removed entry", "[#recent: [1, 2, 3]]", "[#recent: [1]]", 1,
     "- recent.2: 2\n- recent.3: 3\n"},
    {"removed and added properties", "[#colour: 3, #a: 1]", "[#a: 1, #size: 2]", 1,
     "- colour: 3\n+ size: 2\n"},
    {"keys of other kinds in brackets", "[7: 1, \"file name\": 2, 2.5: 3, #sym: 4]",
     "[7: 9, \"file name\": 8, 2.5: 7, #sym: 6]", 1,
     "[7]: 1 -> 9\n[\"file name\"]: 2 -> 8\n[2.5]: 3 -> 7\nsym: 4 -> 6\n"},
    {"a symbol that is no plain name", "[symbol(\"two words\"): 1]", "[symbol(\"two words\"): 2]",
     1, "[symbol(\"two words\")]: 1 -> 2\n"},
    {"a repeated property by its position", "[#x: 1, #x: 2]", "[#x: 1, #x: 3, #x: 4]", 1,
     "2: 2 -> 3\n+ 3: 4\n"},
    {"a change of kind", "[#a: [1]]", "[#a: [#b: 1]]", 1, "a: [1] -> [#b: 1]\n"},
    {"the whole value", "1", "2", 1, "(the whole value): 1 -> 2\n"},
    {"a long string by its first difference",
     "\"the quick brown fox jumps over the lazy dog; the quick brown fox jumps over the lazy dog\"",
     "\"the quick brown fox jumps over the lazy dog; the quick brown cat jumps over the lazy dog\"",
     1,
     "(the whole value): \"zy dog; the quick brown fox jumps over the lazy \" -> "
     "\"zy dog; the quick brown cat jumps over the lazy \" (strings of 88 and 88 characters, "
     "first different at character 62; excerpts)\n"},
    {"float bits", "[1.0]", "[1.0000000000000002]", 1, "1: 1.0 -> 1.0000000000000002\n"},
};

class DiffTest : public testing::TestWithParam<Case> {
 protected:
  TempDir folder_;
};

TEST_P(DiffTest, PrintsOneLinePerDifference) {
  const std::string a = folder_.file("a.sbx"), b = folder_.file("b.sbx");
  // A failed save ends the test here, so that a missing file is not taken for a wrong diff.
  ASSERT_EQ(runStashbox({"save", a, GetParam().first}).status, 0);
  ASSERT_EQ(runStashbox({"save", b, GetParam().second}).status, 0);
  const CommandRun run = runStashbox({"diff", a, b});
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.out, GetParam().out);
  // Differences are a result and not an error, so standard error stays empty even with status 1.
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Values, DiffTest, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  // GoogleTest takes only letters, digits and underscores: "a key's spelling" becomes
  // "a_key_s_spelling". Two names that differ only in punctuation would collide. The cast is
  // needed because isalnum is undefined for negative char values.
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

class DiffFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pair yields one difference of each sort: w is changed, old is removed, and r gains a
    // second entry.
    ASSERT_EQ(runStashbox({"save", a_, "[#w: 640, #old: 1, #r: [1]]"}).status, 0);
    ASSERT_EQ(runStashbox({"save", b_, "[#w: 800, #r: [1, #two]]"}).status, 0);
  }
  TempDir folder_;
  // Must stay below folder_: members are initialised in order of declaration, and these paths come
  // from the folder.
  const std::string a_ = folder_.file("a.sbx"), b_ = folder_.file("b.sbx");
};

TEST_F(DiffFilesTest, JsonListsEachDifferenceWithItsValues) {
  const CommandRun run = runStashbox({"diff", a_, b_, "--json"});
  EXPECT_EQ(run.status, 1);
  // A changed entry has both values, a removed one only "before" and an added one only "after". A
  // symbol is written as an object, which keeps it apart from a string.
  EXPECT_EQ(run.out, R"([{"path":"w","change":"changed","before":640,"after":800},)"
                     R"({"path":"old","change":"removed","before":1},)"
                     R"({"path":"r.2","change":"added","after":{"symbol":"two"}}])"
                     "\n");
  // Equal files still give valid JSON, an empty array, where the text form prints nothing.
  EXPECT_EQ(runStashbox({"diff", a_, a_, "--json"}).out, "[]\n");
}

TEST_F(DiffFilesTest, AFileThatDoesNotLoadIsTroubleWithItsCode) {
  const std::string missing = folder_.file("missing.sbx");
  const CommandRun run = runStashbox({"diff", a_, missing});
  // Status 2 keeps trouble apart from status 1, which means that the files differ.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "stashbox: " + missing + ": error 9002: file not found\n");
  const std::string damaged = folder_.file("damaged.sbx");
  // The length is passed because the bytes begin with a NUL; without it the string would be empty.
  cli_test::writeBytes(cli_test::PathFromUtf8(damaged), std::string("\x00\x02\x00\x04", 4));
  const CommandRun second = runStashbox({"diff", damaged, a_});
  EXPECT_EQ(second.status, 2);
  // Only the start is compared, so the error code for this damage is left open. The bad file is
  // now the first argument, and the message must name it.
  EXPECT_EQ(second.err.rfind("stashbox: " + damaged + ": error ", 0), 0u) << second.err;
}

TEST_F(DiffFilesTest, OneFileMayComeFromStandardInput) {
  const std::string bytes = cli_test::readBytes(cli_test::PathFromUtf8(b_));
  const CommandRun run = runStashbox({"diff", a_, "-"}, bytes);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "w: 640 -> 800\n- old: 1\n+ r.2: #two\n");
  // One stream cannot supply both files, so "-" twice is refused.
  EXPECT_EQ(runStashbox({"diff", "-", "-"}, bytes).status, 2);
}

TEST_F(DiffFilesTest, QuietSaysItByTheExitStatusAlone) {
  const CommandRun differ = runStashbox({"diff", "--quiet", a_, b_});
  EXPECT_EQ(differ.status, 1);
  EXPECT_EQ(differ.out, "");
  const CommandRun same = runStashbox({"diff", "-q", a_, a_});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
}

TEST_F(DiffFilesTest, ColoursOnlyATerminal) {
  // Runs the command inside the test process, because the terminal flag must be set by hand. The
  // argument list therefore starts with the program's name, which runStashbox calls leave out.
  const auto onTerminal = [&](bool terminal) {
    std::istringstream in;
    std::ostringstream out, err;
    cli::Streams io{in, out, err, terminal};
    cli::RunCommand({"stashbox", "diff", a_, b_}, io);
    return out.str();
  };
  const std::string plain = "w: 640 -> 800\n- old: 1\n+ r.2: #two\n";
  EXPECT_EQ(onTerminal(false), plain);
  ScopedEnvironment noColour("NO_COLOR");
  // A NO_COLOR inherited from the environment would suppress the colours expected next.
  noColour.unset();
  // In a changed line only the two values are coloured, red for the old and green for the new;
  // removed and added lines are coloured whole. Each colour is reset before the newline.
  EXPECT_EQ(onTerminal(true),
            "w: \x1b[31m640\x1b[m -> \x1b[32m800\x1b[m\n\x1b[31m- old: 1\x1b[m\n"
            "\x1b[32m+ r.2: #two\x1b[m\n");
  noColour.set("1");
  EXPECT_EQ(onTerminal(true), plain);
}

// The diff itself, on two hosts without the module.
class ValueDiffTest : public testing::Test {
 protected:
  // Each text is parsed on its own host, and both values stay held until the comparison returns.
  std::vector<client::ValueDifference> Diff(const std::string& first, const std::string& second,
                                            const client::DiffLimits& limits = {}) {
    hostsim::HeldValue x(a_), y(b_);
    *x.slot() = a_.parse(first);
    *y.slot() = b_.parse(second);
    // The diff gets the text of a value through this callback, so expected values are in the
    // host's printed form.
    const client::ValueWriter write = [](hostsim::Host& host, const HostValue& value) {
      return host.print(value);
    };
    return client::DiffValues({a_, x.get()}, {b_, y.get()}, write, limits);
  }
  hostsim::Host a_{hostsim::HostMode::kLean}, b_{hostsim::HostMode::kLean};
};

TEST_F(ValueDiffTest, ListsBeyondTheCostCapAreComparedByPosition) {
  client::DiffLimits small;
  small.alignCost = 4;  // the middles are 3 and 4 entries long
  const auto found = Diff("[0, 1, 2, 3]", "[0, 7, 1, 2, 4]", small);
  // One entry reports the fallback, then come positions 2 to 4 as changes (1 to 7, 2 to 1, 3 to 2)
  // and position 5 as an addition.
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[0].kind, client::ValueDifference::Kind::kByPosition);
  // For the fallback entry, before and after hold the lengths of the two lists.
  EXPECT_EQ(found[0].before, "4");
  EXPECT_EQ(found[0].after, "5");
  EXPECT_EQ(found[1].path, "2");
  EXPECT_EQ(found[4].kind, client::ValueDifference::Kind::kAdded);
  EXPECT_EQ(found[4].path, "5");
  // Within the cap the insertion is one entry.
  const auto aligned = Diff("[0, 1, 2, 3]", "[0, 7, 1, 2, 4]");
  ASSERT_EQ(aligned.size(), 2u);
  EXPECT_EQ(aligned[0].path, "2");
  // The final 3 is at position 4 of the first list and its replacement 4 at position 5 of the
  // second; a changed entry takes the second list's position.
  EXPECT_EQ(aligned[1].path, "5");
}

TEST_F(ValueDiffTest, ALongListWithOneEntryInFrontIsOneLine) {
  std::string list = "[1";
  for (int i = 2; i <= 1000; ++i) list += ", " + std::to_string(i);
  // The list is built without its closing bracket, and substr(1) drops the opening one, so the
  // second text is the same 1000 entries after a 0.
  const auto found = Diff(list + "]", "[0, " + list.substr(1) + "]");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, client::ValueDifference::Kind::kAdded);
  EXPECT_EQ(found[0].path, "1");
}

TEST_F(ValueDiffTest, TheOutputShowsTheFallback) {
  std::string first = "[", second = "[";
  // The ranges 0 to 5999 and 100000 to 105999 share no entry, so nothing can be matched at either
  // end, and the default limits are exceeded.
  for (int i = 0; i < 6000; ++i) {
    first += (i ? ", " : "") + std::to_string(i);
    second += (i ? ", " : "") + std::to_string(i + 100000);
  }
  const auto found = Diff(first + "]", second + "]");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].kind, client::ValueDifference::Kind::kByPosition);
  // The fallback entry plus one change for each of the 6000 positions.
  EXPECT_EQ(found.size(), 6001u);
}

}  // namespace
