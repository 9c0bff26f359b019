// The command's answers at the edges a user meets first: a mistyped
// subcommand, options that contradict each other or that --help hides,
// colour, an empty folder, and --prefs-folder wherever a FILE is read.
// Each case says what the command answers, its exit status, and that the
// file it was pointed at is as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands/colour_choice.h"
#include "cli/commands/nearest_name.h"
#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::runStashbox;

// Two tables drive the command and its helpers. Each EdgeCase row becomes one test: the body saves
// small property lists in a fresh folder, puts their real names in place of the row's
// placeholders, runs the command once in-process and compares exit status, output and errors with
// the row. The later tests call cli::NearestName and cli::ColourWanted directly, so a wrong
// suggestion or colour choice can be told apart from wrong option parsing. The last of them
// changes the process's environment and has to put it back.
struct EdgeCase {
  // Becomes the test's name through CaseName, so two rows must still differ once their punctuation
  // is replaced.
  const char* name;
  // {F} and {G} are two saved files, {EMPTY} a folder without files, {P}
  // the name of a file in the preferences folder.
  std::vector<std::string> args;
  // 2 where the command line itself is refused, 1 where diff finds the two files different, 0 in
  // the other rows.
  int status;
  std::string out;  // the whole of standard output, unless outHas
  std::string err;  // a part of standard error; empty: none at all
  // Set where only a part of the output is fixed, such as a line that starts with a path or text
  // with colour codes in it.
  bool outHas = false;
};

// The expected texts rest on what the test body saves: {F} holds level 3 and {G} level 4, hence
// "level: 3 -> 4" and status 1 from diff. {P} compared with itself gives no output and status 0.
const EdgeCase kEdgeCases[] = {
    {"a slip in a subcommand's name suggests it",
     {"lod"},
     2,
     "",
     "stashbox: unknown subcommand lod; did you mean load? The subcommands are error,"},
    {"two letters swapped are one slip", {"laod", "{F}"}, 2, "", "did you mean load?"},
    {"a letter left out", {"chek", "{F}"}, 2, "", "did you mean check?"},
    {"a word near nothing suggests nothing",
     {"xyzzy"},
     2,
     "",
     "stashbox: unknown subcommand xyzzy; the subcommands are"},
    {"-- before the subcommand ends the command's options",
     {"--", "load", "{F}"},
     0,
     "[#level: 3]\n",
     ""},
    {"-- after the command's option and its value",
     {"--color", "never", "--", "load", "{F}"},
     0,
     "[#level: 3]\n",
     ""},
    {"an unknown option is refused before --help answers",
     {"--bogus", "--help"},
     2,
     "",
     "stashbox: unknown option --bogus"},
    {"and after it", {"load", "--help", "--bogus"}, 2, "", "stashbox: unknown option --bogus"},
    {"--json and --plain-json contradict",
     {"load", "{F}", "--json", "--plain-json"},
     2,
     "",
     "stashbox: --json and --plain-json cannot go together"},
    {"in get too",
     {"get", "{F}", "level", "--plain-json", "--json"},
     2,
     "",
     "--json and --plain-json cannot go together"},
    {"--color takes three words",
     {"--color=sometimes", "load", "{F}"},
     2,
     "",
     "stashbox: --color takes auto, always or never, not 'sometimes'"},
    {"--color=always colours what is not a terminal",
     {"--color=always", "diff", "{F}", "{G}"},
     1,
     "\x1b[",
     "",
     true},
    {"--color=never", {"--color=never", "diff", "{F}", "{G}"}, 1, "level: 3 -> 4\n", ""},
    {"no terminal, no colour", {"diff", "{F}", "{G}"}, 1, "level: 3 -> 4\n", ""},
    {"check -q says nothing of an empty folder", {"check", "-q", "{EMPTY}"}, 0, "", ""},
    {"check says that nothing was checked",
     {"check", "{EMPTY}"},
     0,
     ": no files in the folder\n",
     "",
     true},
    {"explain --prefs-folder", {"explain", "--prefs-folder", "{P}"}, 0, "#level", "", true},
    {"check --prefs-folder", {"check", "--prefs-folder", "{P}"}, 0, ": ok, ", "", true},
    {"diff --prefs-folder", {"diff", "--prefs-folder", "{P}", "{P}"}, 0, "", ""},
    {"--prefs-folder names no standard input",
     {"explain", "--prefs-folder", "-"},
     2,
     "",
     "--prefs-folder names a file; standard input is none"},
    {"nor does it in diff",
     {"diff", "--prefs-folder", "{P}", "-"},
     2,
     "",
     "--prefs-folder names a file; standard input is none"},
    {"nor in check",
     {"check", "--prefs-folder", "-"},
     2,
     "",
     "--prefs-folder names a file; standard input is none"},
};

// GoogleTest builds a new fixture object for each row, so no row sees the files that another saved
// in folder_.
class EdgeTest : public testing::TestWithParam<EdgeCase> {
 protected:
  TempDir folder_;
};

TEST_P(EdgeTest, AnswersAndLeavesTheFile) {
  const EdgeCase& c = GetParam();
  // The module may use another folder than the one asked for, so the returned path is the one to
  // create. This comes before the save with --prefs-folder below, which needs the folder.
  const std::filesystem::path prefs = cli_test::usePrefsFolder(folder_.path() / "prefs");
  std::filesystem::create_directories(prefs);
  // A folder of its own, because folder_ itself holds the saved files.
  std::filesystem::create_directories(folder_.path() / "empty");
  const std::string f = folder_.file("f.sbx"), g = folder_.file("g.sbx");
  ASSERT_EQ(runStashbox({"save", f, "[#level: 3]"}).status, 0);
  ASSERT_EQ(runStashbox({"save", g, "[#level: 4]"}).status, 0);
  ASSERT_EQ(runStashbox({"save", "p.sbx", "[#level: 3]", "--prefs-folder"}).status, 0);
  // Read after the saves and before the run, so that the comparison at the end covers the tested
  // command alone.
  const std::string before = cli_test::readBytes(cli_test::PathFromUtf8(f));
  std::vector<std::string> args;
  // A placeholder is replaced only when it is the whole argument; one inside a longer argument
  // would reach the command as written.
  for (const std::string& arg : c.args) {
    if (arg == "{F}") {
      args.push_back(f);
    } else if (arg == "{G}") {
      args.push_back(g);
    } else if (arg == "{EMPTY}") {
      args.push_back(cli_test::Utf8FromPath(folder_.path() / "empty"));
    } else if (arg == "{P}") {
      // A bare name, not a path: --prefs-folder makes the command look for it in the preferences
      // folder, where the save above put it.
      args.push_back("p.sbx");
    } else {
      args.push_back(arg);
    }
  }
  const CommandRun run = runStashbox(args);
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.outHas) {
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
  } else {
    EXPECT_EQ(run.out, c.out);
  }
  // Searching for an empty string succeeds in any text, so a row that expects no errors needs an
  // exact comparison.
  if (c.err.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  EXPECT_EQ(cli_test::readBytes(cli_test::PathFromUtf8(f)), before);
}

// GoogleTest accepts only letters, digits and underscores in these names, and no duplicates.
// "--color=never" becomes "__color_never".
std::string CaseName(const testing::TestParamInfo<EdgeCase>& info) {
  std::string name = info.param.name;
  // The cast matters where char is signed: std::isalnum is undefined for negative values other
  // than EOF.
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeTest, testing::ValuesIn(kEdgeCases), CaseName);

// One slip is a letter left out (lod), or two neighbours swapped (laod, chekc). A tie gives
// nothing: "et" is one letter short of both get and set, so neither is offered.
TEST(NearestNameTest, OneNearNameOrNone) {
  const std::vector<std::string> names = {"error", "save", "load", "explain", "check",
                                          "diff",  "edit", "get",  "set",     "insert"};
  struct Row {
    const char* word;
    const char* meant;  // empty: no suggestion
  };
  for (const Row& row : std::initializer_list<Row>{{"lod", "load"},
                                                   {"laod", "load"},
                                                   {"chekc", "check"},
                                                   {"explian", "explain"},
                                                   {"sve", "save"},
                                                   {"et", ""},  // get and set are as near
                                                   {"x", ""},
                                                   {"", ""},
                                                   {"frobnicate", ""}}) {
    const std::optional<std::string> meant = cli::NearestName(row.word, names);
    // value_or turns a missing suggestion into the empty string that the rows use for it.
    EXPECT_EQ(meant.value_or(""), row.meant) << row.word;
  }
}

// The second argument says whether the output is a terminal. "always" and "never" override it, and
// an unknown word yields no value instead of false, so a caller can tell a bad word from a refusal
// of colour. "auto" on a terminal is left out here because it depends on the environment.
TEST(ColourTest, WhenAndTheTerminal) {
  EXPECT_EQ(cli::ColourWanted("always", false), true);
  EXPECT_EQ(cli::ColourWanted("never", true), false);
  EXPECT_EQ(cli::ColourWanted("auto", false), false);
  EXPECT_EQ(cli::ColourWanted("sometimes", true), std::nullopt);
}

#ifndef _WIN32
// A dumb terminal and NO_COLOR turn colour off where auto would give it.
TEST(ColourTest, DumbTerminalAndNoColor) {
  const char* term = std::getenv("TERM");
  const char* noColor = std::getenv("NO_COLOR");
  // Copied into strings because setenv and unsetenv below may invalidate the pointers that getenv
  // returned.
  const std::optional<std::string> termWas = term ? std::optional<std::string>(term) : std::nullopt;
  const std::optional<std::string> noColorWas =
      noColor ? std::optional<std::string>(noColor) : std::nullopt;
  // A null pointer means that the variable is unset for the row, which is not the same as set to
  // an empty value.
  struct Row {
    const char* term;
    const char* noColor;
    bool colour;
  };
  for (const Row& row : std::initializer_list<Row>{{"xterm", nullptr, true},
                                                   {"dumb", nullptr, false},
                                                   {"xterm", "1", false},
                                                   {"xterm", "", true},
                                                   {nullptr, nullptr, true}}) {
    row.term ? setenv("TERM", row.term, 1) : unsetenv("TERM");
    row.noColor ? setenv("NO_COLOR", row.noColor, 1) : unsetenv("NO_COLOR");
    EXPECT_EQ(cli::ColourWanted("", true), row.colour) << (row.term ? row.term : "no TERM");
    // An explicit "always" outranks both variables: it holds even in the rows with TERM=dumb or
    // NO_COLOR=1.
    EXPECT_EQ(cli::ColourWanted("always", true), true);
  }
  // The environment belongs to the whole process, so later tests would inherit the last row's
  // values. A variable that was unset at the start is unset again, not left empty. The checks in
  // the loop are EXPECT, which do not return early, so a failed row still reaches this.
  termWas ? setenv("TERM", termWas->c_str(), 1) : unsetenv("TERM");
  noColorWas ? setenv("NO_COLOR", noColorWas->c_str(), 1) : unsetenv("NO_COLOR");
}
#endif

}  // namespace
