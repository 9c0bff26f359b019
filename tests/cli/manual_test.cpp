// The man page and the bash completion made from the table of
// subcommands, as groff renders the one and bash runs the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands/completion_scripts.h"
#include "cli/commands/manual_page.h"
#include "cli/commands/subcommand.h"
#include "tests/cli/run_command.h"

namespace {

// What the shell command prints on standard output.
std::string Output(const std::string& command) {
  // The shell's standard error is not captured unless the command itself redirects it. The exit
  // status is dropped, so a caller has to judge a command by its text.
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // A pipe that cannot be opened gives the same empty string as a command that prints nothing, so
  // Has then answers false and the test is skipped.
  if (pipe == nullptr) return out;
  char buffer[4096];
  // Appending by count keeps NUL bytes and partial blocks; the loop ends when fread returns 0.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The lookup itself is silenced, and echo runs only if it succeeds, so the answer is exactly "yes"
// or nothing. The program name goes into the command unquoted and must be a plain word.
bool Has(const char* program) {
  return Output(std::string("command -v ") + program + " >/dev/null && echo yes") == "yes\n";
}

// Strips spaces and tabs at both ends: for "  a b " start is 2 and end is 4, which gives "a b". A
// blank line has no start and gives an empty string.
std::string Trimmed(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t");
  const size_t end = line.find_last_not_of(" \t");
  return start == std::string::npos ? "" : line.substr(start, end - start + 1);
}

class ManualTest : public testing::Test {
 protected:
  TempDir folder_;
};

TEST_F(ManualTest, EveryExampleRendersOnALineOfItsOwn) {
  if (!Has("groff")) GTEST_SKIP() << "no groff";
  const std::string page = folder_.file("stashbox.1");
  cli_test::writeBytes(cli_test::PathFromUtf8(page), cli::ManualPage("1.2.3", "2027-01-03"));
  const std::string rendered = Output("groff -man -Tutf8 -P-cbou -ww '" + page + "' 2>&1");
  std::set<std::string> lines;
  std::istringstream in(rendered);
  for (std::string line; std::getline(in, line);) lines.insert(Trimmed(line));
  std::vector<cli::Example> examples = cli::CommandExamples();
  for (const cli::Subcommand& row : cli::Subcommands()) {
    examples.insert(examples.end(), row.examples.begin(), row.examples.end());
    EXPECT_EQ(lines.count("stashbox " + row.Usage()), 1u) << "no section of " << row.name;
    EXPECT_FALSE(row.examples.empty()) << row.name << " has no example";
  }
  for (const cli::Example& e : examples) {
    EXPECT_EQ(lines.count(e.command), 1u) << "not on a line of its own: " << e.command;
  }
  for (const char* section : {"OPTIONS", "SUBCOMMANDS", "EXAMPLES", "VALUE TEXT", "JSON (--json)",
                              "PATHS (get, set, insert, remove)", "MODULE", "EXIT STATUS"}) {
    EXPECT_EQ(lines.count(section), 1u) << section;
  }
  EXPECT_EQ(rendered.find("warning"), std::string::npos) << rendered;
}

// Both formatters find nothing to warn of: no empty paragraph, no
// paragraph after a heading, a date they read.
TEST_F(ManualTest, FormattersWarnOfNothing) {
  const std::string page = folder_.file("stashbox.1");
  cli_test::writeBytes(cli_test::PathFromUtf8(page), cli::ManualPage("1.2.3", "2027-01-03"));
  if (!Has("groff")) GTEST_SKIP() << "no groff";
  EXPECT_EQ(Output("groff -man -ww -z '" + page + "' 2>&1"), "");
  if (!Has("mandoc")) GTEST_SKIP() << "no mandoc (Debian package mandoc)";
  // Warnings and errors; the style notes (input lines longer than 80
  // bytes) are not faults of the rendered page.
  EXPECT_EQ(Output("mandoc -T lint -W warning '" + page + "' 2>&1"), "");
}

struct CompletionCase {
  const char* line;  // the words before the cursor, the last one being completed
  std::vector<std::string> offered;
};

// Taken from the table itself, so a new subcommand needs no change in the first completion case.
std::vector<std::string> AllSubcommands() {
  std::vector<std::string> names;
  for (const cli::Subcommand& row : cli::Subcommands()) names.push_back(row.name);
  return names;
}

const CompletionCase kCompletionCases[] = {
    {"stashbox ", AllSubcommands()},
    {"stashbox d", {"diff"}},
    {"stashbox e", {"error", "edit", "explain"}},
    {"stashbox --module lib.so l", {"load"}},  // an option's value is no subcommand
    {"stashbox -o out.txt ch", {"check"}},
    {"stashbox --f", {"--force"}},
    {"stashbox check --q", {"--quiet"}},
    {"stashbox save f.sbx 1 --",
     {"--prefs-folder", "--json", "--plain-json", "--type", "--creator", "--help", "--module",
      "--output", "--force", "--color", "--version"}},
    {"stashbox load f.sbx -",
     {"--prefs-folder", "--json", "--plain-json", "--pretty", "-h", "--help", "--module", "-o",
      "--output", "--force", "--color", "--version"}},
    {"stashbox diff --j", {"--json"}},
    {"stashbox get f.sbx --p", {"--prefs-folder", "--plain-json", "--pretty"}},
    {"stashbox help v", {"values"}},
    {"stashbox help d", {"diff"}},
    {"stashbox save f.sbx 1 --type ", {}},  // a value of the user's, no file names
    // -- ends the options: the subcommand comes next, then its own options,
    // until a -- after it leaves only file names and values.
    {"stashbox -- ", AllSubcommands()},
    {"stashbox -- l", {"load"}},
    {"stashbox --color never -- ch", {"check"}},
    {"stashbox -- -", {}},
    {"stashbox -- load --p", {"--prefs-folder", "--plain-json", "--pretty"}},
    {"stashbox load f.sbx -- -", {}},
    {"stashbox -- help v", {"values"}},
};

TEST_F(ManualTest, BashCompletesSubcommandsAndOptions) {
  if (!Has("bash")) GTEST_SKIP() << "no bash";
  const std::string script = folder_.file("stashbox.bash");
  cli_test::writeBytes(cli_test::PathFromUtf8(script), cli::BashCompletion());
  EXPECT_EQ(Output("bash -c 'source \"$0\" && complete -p stashbox' '" + script + "'"),
            "complete -o filenames -F _stashbox stashbox\n");
  // The script rebuilds what bash hands a completion function. read drops a trailing blank, so an
  // empty word is added for it: "stashbox " becomes two words with COMP_CWORD 1, just as "stashbox
  // d" does. The line sits in single quotes and must hold none itself.
  for (const CompletionCase& c : kCompletionCases) {
    // Run where no file begins like the words completed.
    const std::string run = "cd '" + folder_.path().string() +
                            "' && bash -c 'source \"$0\"; read -r -a COMP_WORDS <<< \"$1\"; "
                            "[[ $1 == *\" \" ]] && COMP_WORDS+=(\"\"); "
                            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _stashbox; "
                            "printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" +
                            script + "' '" + c.line + "'";
    std::multiset<std::string> offered;
    std::istringstream in(Output(run));
    for (std::string word; std::getline(in, word);) {
      // printf prints one empty line when COMPREPLY is empty, which has to count as no offer.
      if (!word.empty()) offered.insert(word);
    }
    // Multisets ignore the order of the offers but still catch a word offered twice.
    EXPECT_EQ(offered, std::multiset<std::string>(c.offered.begin(), c.offered.end())) << c.line;
  }
}

// File names with spaces, quotes and letters outside ASCII, however the
// word so far is quoted.
TEST_F(ManualTest, BashCompletesAnyFileName) {
  if (!Has("bash")) GTEST_SKIP() << "no bash";
  const std::string script = folder_.file("stashbox.bash");
  cli_test::writeBytes(cli_test::PathFromUtf8(script), cli::BashCompletion());
  for (const char* name : {"my file.sbx", "it's.sbx", "caf\xC3\xA9.sbx", "say \"hi\".sbx"}) {
    cli_test::writeBytes(cli_test::PathFromUtf8(folder_.file(name)), "");
  }
  struct Case {
    const char* word;
    const char* offered;
  };
  const Case cases[] = {
      {"my", "my file.sbx"},      {"my\\ f", "my file.sbx"},
      {"'my f", "my file.sbx"},   {"\"my f", "my file.sbx"},
      {"it\\'", "it's.sbx"},      {"\"it's", "it's.sbx"},
      {"caf", "caf\xC3\xA9.sbx"}, {"say\\ \\\"", "say \"hi\".sbx"},
  };
  const std::string wordFile = folder_.file("word.txt");
  for (const Case& c : cases) {
    cli_test::writeBytes(cli_test::PathFromUtf8(wordFile), c.word);
    const std::string run =
        "cd '" + folder_.path().string() +
        "' && bash -c 'source \"$0\"; COMP_WORDS=(stashbox load \"$(cat \"$1\")\"); "
        "COMP_CWORD=2; _stashbox; printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" +
        script + "' '" + wordFile + "'";
    EXPECT_EQ(Output(run), std::string(c.offered) + "\n") << c.word;
  }
}

}  // namespace
