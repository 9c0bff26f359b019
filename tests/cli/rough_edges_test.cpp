// The command's answers at the edges a user meets first: a mistyped
// subcommand, options that contradict each other or that --help hides,
// colour, an empty folder, --prefs-folder wherever a FILE is read, -o onto
// a file that may not be written or into a folder that is not there, edit
// with nothing changed, a byte order mark before value text. Each case
// says what the command answers, its exit status, and what is on disk
// afterwards: the file it was pointed at as it was, and OUT as written.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "cli/careful_write/system_calls_posix.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands/colour_choice.h"
#include "cli/commands/command.h"
#include "cli/commands/nearest_name.h"
#include "cli/commands/word_wrap.h"
#include "client/inspect/file_explainer.h"
#include "hostsim/loader/module_loader.h"
#include "persist/file_walker.h"
#include "tests/cli/run_command.h"
#include "tests/support/scoped_environment.h"

namespace {

using cli_test::CommandRun;
using cli_test::runStashbox;

constexpr const char* kBom = "\xEF\xBB\xBF";

struct EdgeCase {
  const char* name;
  // {F} and {G} are two saved files, [#level: 3] and [#level: 4], {H}
  // [#level: 3, #colour: 5, #list: [1]]; {EMPTY} a folder without files, {P} the name
  // of a file in the preferences folder; {O} a name that holds nothing yet,
  // {RO} a file this user may not write, {NODIR} a name in a folder that
  // does not exist, {INFILE} a name "in" the file {F}.
  std::vector<std::string> args;
  int status;
  std::string out;  // the whole of standard output, unless outHas
  std::string err;  // a part of standard error; empty: none at all
  bool outHas = false;
  // What `load {O}` prints afterwards; null: {O} holds nothing.
  const char* written = nullptr;
  std::string input = {};  // standard input
  // edit's editor: the fake editor with these words; null: none.
  const char* editor = nullptr;
  bool terminal = false;  // standard input a terminal, as edit asks on one
};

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
    // -o onto a file this user may not write: a refusal, exit status 1, for
    // every subcommand (diff's trouble is 2), the file as it was.
    {"-o read-only: load", {"load", "{F}", "-o", "{RO}"}, 1, "", "ro.txt: permission denied"},
    {"-o read-only: save -",
     {"save", "-", "[1]", "-o", "{RO}"},
     1,
     "",
     "ro.txt: permission denied"},
    {"-o read-only: get", {"get", "{F}", "level", "-o", "{RO}"}, 1, "", "permission denied"},
    {"-o read-only: explain", {"explain", "{F}", "-o", "{RO}"}, 1, "", "permission denied"},
    {"-o read-only: check", {"check", "{F}", "-o", "{RO}"}, 1, "", "permission denied"},
    {"-o read-only: error", {"error", "9002", "-o", "{RO}"}, 1, "", "permission denied"},
    {"-o read-only: help", {"help", "values", "-o", "{RO}"}, 1, "", "permission denied"},
    {"-o read-only: set", {"set", "{F}", "level", "4", "-o", "{RO}"}, 1, "", "permission denied"},
    {"-o read-only: insert",
     {"insert", "{H}", "list.1", "4", "-o", "{RO}"},
     1,
     "",
     "permission denied"},
    {"-o read-only: remove", {"remove", "{F}", "level", "-o", "{RO}"}, 1, "", "permission denied"},
    {"-o read-only: edit",
     {"edit", "{F}", "-o", "{RO}"},
     1,
     "",
     "permission denied",
     false,
     nullptr,
     {},
     "first 3 4"},
    {"-o read-only: diff", {"diff", "{F}", "{F}", "-o", "{RO}"}, 2, "", "permission denied"},
    // -o into a folder that is not there: one message, before anything runs.
    {"-o missing folder: load",
     {"load", "{F}", "-o", "{NODIR}"},
     1,
     "",
     "out.txt: cannot write the output: the folder "},
    {"-o missing folder: save -",
     {"save", "-", "[1]", "-o", "{NODIR}"},
     1,
     "",
     "out.txt: cannot write the output: the folder "},
    {"-o missing folder: set",
     {"set", "{F}", "level", "4", "-o", "{NODIR}"},
     1,
     "",
     "missing does not exist\n"},
    {"-o missing folder: remove",
     {"remove", "{F}", "level", "-o", "{NODIR}"},
     1,
     "",
     "missing does not exist\n"},
    {"-o missing folder: edit opens no editor",
     {"edit", "{F}", "-o", "{NODIR}"},
     1,
     "",
     "missing does not exist\n",
     false,
     nullptr,
     {},
     "fail 9"},
    {"-o missing folder: diff",
     {"diff", "{F}", "{G}", "-o", "{NODIR}"},
     2,
     "",
     "missing does not exist\n"},
    {"-o in a file", {"get", "{F}", "level", "-o", "{INFILE}"}, 1, "", "f.sbx is not a folder\n"},
#ifndef _WIN32
    // A name that holds no regular file says what it holds, for FILE and
    // for -o OUT alike (on Windows the module answers it, error 6001).
    {"save onto a folder",
     {"save", "{EMPTY}", "[1]"},
     1,
     "",
     "empty: is a folder, not a file that can be replaced\n"},
    {"-o onto a folder",
     {"load", "{F}", "-o", "{EMPTY}"},
     1,
     "",
     "empty: is a folder, not a file that can be replaced\n"},
#endif
    // edit -o OUT writes OUT when nothing changed, as set of the same value
    // does.
    {"edit -o with nothing changed writes OUT",
     {"edit", "{F}", "-o", "{O}"},
     0,
     "",
     "no changes made to ",
     false,
     "[#level: 3]\n",
     {},
     ""},
    {"set -o of the same value writes OUT",
     {"set", "{F}", "level", "3", "-o", "{O}"},
     0,
     "",
     "",
     false,
     "[#level: 3]\n"},
    // On a terminal the error names the line as the user saved it; the
    // comment lines of the text offered again are counted there only.
    {"edit names the line of the text saved",
     {"edit", "{F}"},
     1,
     "",
     "stashbox: the text does not read: line 2, column 12:",
     false,
     nullptr,
     "n\n",
     "first 3 \"3)\"",
     true},
    {"edit - is refused",
     {"edit", "-"},
     2,
     "",
     "edit needs a file to write back; standard input is none"},
    // A byte order mark before value text, as some editors write it.
    {"a byte order mark before VALUE on standard input",
     {"save", "{O}", "-"},
     0,
     "",
     "",
     false,
     "[#a: 1]\n",
     std::string(kBom) + "[#a: 1]\n"},
    {"and before set's VALUE",
     {"set", "{F}", "level", "-", "-o", "{O}"},
     0,
     "",
     "",
     false,
     "[#level: 5]\n",
     std::string(kBom) + "5"},
    {"and before JSON",
     {"save", "{O}", "-", "--json"},
     0,
     "",
     "",
     false,
     "[#a: 1]\n",
     std::string(kBom) + R"({"proplist": [[{"symbol": "a"}, 1]]})"},
    {"and before plain JSON",
     {"save", "{O}", "-", "--plain-json"},
     0,
     "",
     "",
     false,
     "[#a: 1]\n",
     std::string(kBom) + R"({"a": 1})"},
    // Every subcommand that reads JSON in both forms refuses both at once.
    {"--json and --plain-json contradict in save",
     {"save", "{O}", "1", "--json", "--plain-json"},
     2,
     "",
     "stashbox: --json and --plain-json cannot go together"},
    {"in set",
     {"set", "{F}", "level", "1", "--plain-json", "--json"},
     2,
     "",
     "--json and --plain-json cannot go together"},
    {"in insert",
     {"insert", "{H}", "list.1", "1", "--json", "--plain-json"},
     2,
     "",
     "--json and --plain-json cannot go together"},
    {"-q and --json contradict in diff",
     {"diff", "{F}", "{G}", "-q", "--json"},
     2,
     "",
     "stashbox: --quiet and --json cannot go together"},
    {"a removed entry shows its value",
     {"diff", "{H}", "{F}"},
     1,
     "- colour: 5\n- list: [1]\n",
     ""},
    {"as an added one does", {"diff", "{F}", "{H}"}, 1, "+ colour: 5\n+ list: [1]\n", ""},
};

#ifndef _WIN32
// Root may write any file: for root, the careful write is told that it may
// not, as the system tells any other user.
int RefuseReadOnly(int folder, const char* name, int flags, mode_t mode) {
  if (std::string_view(name) == "ro.txt" && (flags & O_ACCMODE) != O_RDONLY) {
    errno = EACCES;
    return -1;
  }
  return cli::SystemCarefulCalls().openat(folder, name, flags, mode);
}
#endif

std::string FakeEditor() {
#ifdef _WIN32
  return "\"" + loader::ExecutableDirectory() + "\\fake_editor.exe\"";
#else
  return "\"" + loader::ExecutableDirectory() + "/fake_editor\"";
#endif
}

class EdgeTest : public testing::TestWithParam<EdgeCase> {
 protected:
  void TearDown() override {
#ifndef _WIN32
    cli::RestoreCarefulCalls();
#endif
  }
  TempDir folder_;
  ScopedEnvironment editor_{"EDITOR"};
  ScopedEnvironment visual_{"VISUAL"};
};

TEST_P(EdgeTest, AnswersAndLeavesTheFile) {
  const EdgeCase& c = GetParam();
  const std::filesystem::path prefs = cli_test::usePrefsFolder(folder_.path() / "prefs");
  std::filesystem::create_directories(prefs);
  std::filesystem::create_directories(folder_.path() / "empty");
  const std::string f = folder_.file("f.sbx"), g = folder_.file("g.sbx"), h = folder_.file("h.sbx"),
                    o = folder_.file("out.sbx"), ro = folder_.file("ro.txt");
  const std::filesystem::path missing = folder_.path() / "missing";
  ASSERT_EQ(runStashbox({"save", f, "[#level: 3]"}).status, 0);
  ASSERT_EQ(runStashbox({"save", g, "[#level: 4]"}).status, 0);
  ASSERT_EQ(runStashbox({"save", h, "[#level: 3, #colour: 5, #list: [1]]"}).status, 0);
  ASSERT_EQ(runStashbox({"save", "p.sbx", "[#level: 3]", "--prefs-folder"}).status, 0);
  cli_test::writeBytes(cli_test::PathFromUtf8(ro), "old\n");
  std::filesystem::permissions(cli_test::PathFromUtf8(ro),
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
#ifndef _WIN32
  if (geteuid() == 0) cli::CarefulCalls().openat = RefuseReadOnly;
#endif
  visual_.unset();
  if (c.editor != nullptr) editor_.set(FakeEditor() + " " + c.editor);
  const std::string before = cli_test::readBytes(cli_test::PathFromUtf8(f));
  std::vector<std::string> args{"stashbox"};
  for (const std::string& arg : c.args) {
    if (arg == "{F}") {
      args.push_back(f);
    } else if (arg == "{G}") {
      args.push_back(g);
    } else if (arg == "{H}") {
      args.push_back(h);
    } else if (arg == "{O}") {
      args.push_back(o);
    } else if (arg == "{RO}") {
      args.push_back(ro);
    } else if (arg == "{NODIR}") {
      args.push_back(cli_test::Utf8FromPath(missing / "out.txt"));
    } else if (arg == "{INFILE}") {
      args.push_back(cli_test::Utf8FromPath(cli_test::PathFromUtf8(f) / "out.txt"));
    } else if (arg == "{EMPTY}") {
      args.push_back(cli_test::Utf8FromPath(folder_.path() / "empty"));
    } else if (arg == "{P}") {
      args.push_back("p.sbx");
    } else {
      args.push_back(arg);
    }
  }
  std::istringstream in(c.input);
  std::ostringstream out, err;
  cli::Streams io{in, out, err, false, c.terminal};
  const CommandRun run{cli::RunCommand(args, io), out.str(), err.str()};
#ifndef _WIN32
  cli::RestoreCarefulCalls();
#endif
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.outHas) {
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
  } else {
    EXPECT_EQ(run.out, c.out);
  }
  if (c.err.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  EXPECT_EQ(cli_test::readBytes(cli_test::PathFromUtf8(f)), before);
  EXPECT_EQ(cli_test::readBytes(cli_test::PathFromUtf8(ro)), "old\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
  if (c.written == nullptr) {
    EXPECT_FALSE(std::filesystem::exists(cli_test::PathFromUtf8(o)));
  } else {
    EXPECT_EQ(runStashbox({"load", o}).out, c.written);
  }
}

std::string CaseName(const testing::TestParamInfo<EdgeCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeTest, testing::ValuesIn(kEdgeCases), CaseName);

size_t Characters(const std::string& utf8) {
  size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// explain's columns: the offset column as wide as the file's last offset,
// the bytes per line as many as leave the meaning room on the terminal,
// and a line cut to the terminal marked where it was cut.
TEST(ExplainColumnsTest, SizedToTheFileAndTheTerminal) {
  const TempDir folder;
  const std::string small = folder.file("small.sbx"), big = folder.file("big.sbx");
  ASSERT_EQ(
      runStashbox({"save", small, "[#level: 3, #name: \"a name long enough to be cut\"]"}).status,
      0);
  ASSERT_EQ(runStashbox({"save", big, "-"}, "\"" + std::string(10'000'100, 'x') + "\"").status, 0);
  struct Row {
    const char* file;
    size_t width;  // the terminal's; 0: a file or a pipe
    size_t offsetColumn;
    size_t bytesPerLine;
    bool cut;  // some line is cut, and marked
  };
  for (const Row& row : std::initializer_list<Row>{{"small", 0, 8, 16, false},
                                                   {"small", 120, 8, 16, false},
                                                   {"small", 70, 8, 8, true},
                                                   {"small", 50, 8, 4, true},
                                                   {"big", 0, 9, 16, false},
                                                   {"big", 70, 9, 8, true}}) {
    const std::string bytes = cli_test::readBytes(
        cli_test::PathFromUtf8(std::string_view(row.file) == "big" ? big : small));
    MemoryBytes source(bytes.data(), bytes.size());
    client::ExplainOptions options;
    options.width = row.width;
    std::ostringstream out;
    client::ExplainFile(source, options, &out);
    const std::vector<std::string> lines = LinesOf(out.str());
    ASSERT_GT(lines.size(), 2u);
    const std::string where = std::string(row.file) + " at " + std::to_string(row.width);
    EXPECT_EQ(lines[0].find("offset  bytes"), row.offsetColumn - 6) << where;
    EXPECT_EQ(lines[0].find("meaning"), row.offsetColumn + 2 + 3 * row.bytesPerLine - 1 + 2)
        << where << ": " << lines[0];
    bool cut = false;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (row.width > 0) {
        EXPECT_LE(Characters(line), row.width) << where << ": " << line;
      }
      cut = cut || line.ends_with("\u2026");
      if (line.find("...") == row.offsetColumn + 2) continue;  // the bytes between
      // The offset right-aligned with a space before it, then two spaces.
      EXPECT_EQ(line[0], ' ') << where << ": " << line;
      EXPECT_EQ(line.substr(row.offsetColumn, 2), "  ") << where << ": " << line;
    }
    EXPECT_EQ(cut, row.cut) << where;
  }
}

// --help and each subcommand's help fit 80 columns, their descriptions
// wrapped under one another; an example's command line stays whole, as it
// is typed.
TEST(HelpWidthTest, EveryLineFitsEightyColumns) {
  std::vector<std::vector<std::string>> helps = {{"--help"}};
  for (const char* name : {"save", "load", "explain", "check", "diff", "edit", "get", "set",
                           "insert", "remove", "error"}) {
    helps.push_back({name, "--help"});
  }
  for (const std::vector<std::string>& args : helps) {
    const CommandRun run = runStashbox(args);
    ASSERT_EQ(run.status, 0) << args[0];
    bool examples = false;
    for (const std::string& line : LinesOf(run.out)) {
      if (!line.starts_with(' ')) examples = line == "EXAMPLES";
      if (examples && line.starts_with("  ") && line[2] != ' ') continue;
      EXPECT_LE(Characters(line), 80u) << args[0] << ": " << line;
    }
  }
  EXPECT_EQ(cli::WrapWords("one two three four", 9), "one two\nthree\nfour");
  EXPECT_EQ(cli::WrapWords("a-word-longer-than-the-width x", 5), "a-word-longer-than-the-width\nx");
}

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
    EXPECT_EQ(meant.value_or(""), row.meant) << row.word;
  }
}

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
  const std::optional<std::string> termWas = term ? std::optional<std::string>(term) : std::nullopt;
  const std::optional<std::string> noColorWas =
      noColor ? std::optional<std::string>(noColor) : std::nullopt;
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
    EXPECT_EQ(cli::ColourWanted("always", true), true);
  }
  termWas ? setenv("TERM", termWas->c_str(), 1) : unsetenv("TERM");
  noColorWas ? setenv("NO_COLOR", noColorWas->c_str(), 1) : unsetenv("NO_COLOR");
}
#endif

}  // namespace
