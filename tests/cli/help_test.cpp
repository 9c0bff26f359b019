// --help on every level: exit status 0, the help on stdout, and the facts
// that users rely on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "tests/cli/run_command.h"

namespace {

// One run of the command: args leave out the program name, name becomes the last part of the
// test's name, and every entry of mentions must occur somewhere in standard output.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::vector<const char*> mentions;
};

// Mentions are matched as case-sensitive substrings, in no set order, so text may move within the
// help without breaking a row. Two rows may run the same args, as "check" and "check quiet" do,
// but their names must differ.
const Case kCases[] = {
    {"command",
     {"--help"},
     {"Usage: stashbox [OPTIONS] SUBCOMMAND", "--module PATH", "--version", "error", "save", "load",
      "explain", "check", "get", "set", "remove", "stashbox help values", "stashbox.so",
      "lib/stashbox", "EXIT STATUS"}},
    {"short", {"-h"}, {"Usage: stashbox [OPTIONS] SUBCOMMAND"}},
    {"error", {"error", "--help"}, {"Usage: stashbox error [OPTIONS] CODE", "stashBoxGetError"}},
    {"save",
     {"save", "--help"},
     {"Usage: stashbox save [OPTIONS] FILE VALUE", "savePropsToDisk", "--prefs-folder", "--type",
      "--creator", "--json", "standard input", "standard output", "$XDG_CONFIG_HOME",
      "replaces it in one step", "not atomic", "POSIX systems only"}},
    {"load",
     {"load", "--help"},
     {"Usage: stashbox load [OPTIONS] FILE", "loadPropsFromDisk", "--prefs-folder", "--json",
      "--pretty", "prints a stored integer as the value", "$XDG_CONFIG_HOME"}},
    {"explain", {"explain", "--help"}, {"Usage: stashbox explain [OPTIONS] FILE", "damage"}},
    {"check", {"check", "--help"}, {"Usage: stashbox check [OPTIONS] FILE...", "FILE: ok"}},
    {"get", {"get", "--help"}, {"Usage: stashbox get [OPTIONS] FILE PATH", "recent.2", "--json"}},
    {"set",
     {"set", "--help"},
     {"Usage: stashbox set [OPTIONS] FILE PATH VALUE", "old file stays", "--json",
      "permission denied", "10 seconds", "hard links", "not atomic", "a kill during the copy",
      "full disk leaves the file as it was", "copy-on-write", "POSIX systems only"}},
    {"remove",
     {"remove", "--help"},
     {"Usage: stashbox remove [OPTIONS] FILE PATH", "not atomic", "POSIX systems only"}},
    {"insert",
     {"insert", "--help"},
     {"Usage: stashbox insert [OPTIONS] FILE PATH VALUE", "recent.-1"}},
    {"diff",
     {"diff", "--help"},
     {"Usage: stashbox diff [OPTIONS] A B", "window.width: 640 -> 800", "--json", "EXAMPLES"}},
    {"edit",
     {"edit", "--help"},
     {"Usage: stashbox edit [OPTIONS] FILE", "$VISUAL", "--", "not atomic", "copy-on-write"}},
    {"check quiet", {"check", "--help"}, {"-q,--quiet"}},
    {"command options", {"--help"}, {"-o,--output OUT", "--force", "diff", "edit", "insert"}},
    // The value text, the JSON form and paths stand in one topic.
    {"help values",
     {"help", "values"},
     {"VALUE TEXT", "no zero byte", "media5(", "opaque(CODE)", "JSON", "\"proplist\"", "PATHS"}},
    {"help of a subcommand", {"help", "get"}, {"Usage: stashbox get"}},
    {"help alone", {"help"}, {"Usage: stashbox [OPTIONS] SUBCOMMAND"}},
    // Help wins over arguments that would be wrong.
    {"help after a bad code", {"error", "x", "--help"}, {"Usage: stashbox error"}},
};

// The subcommands point to the long sections instead of repeating them.
TEST(SubcommandHelpTest, PointsToTheTopicsInsteadOfRepeatingThem) {
  // This list is written by hand, so a new subcommand is covered only once it is added here.
  for (const char* sub : {"error", "save", "load", "explain", "check", "diff", "edit", "get", "set",
                          "insert", "remove"}) {
    const cli_test::CommandRun run = cli_test::runStashbox({sub, "--help"});
    EXPECT_NE(run.out.find("stashbox help values"), std::string::npos) << sub;
    // The search is case-sensitive: the capitals match the section headings, while an option such
    // as --module in a subcommand's help does not count as MODULE.
    for (const char* section : {"VALUE TEXT", "EXIT STATUS", "MODULE"}) {
      EXPECT_EQ(run.out.find(section), std::string::npos) << section << " in " << sub;
    }
  }
}

TEST(VersionTest, NamesTheProjectVersion) {
  const cli_test::CommandRun run = cli_test::runStashbox({"--version"});
  EXPECT_EQ(run.status, 0);
  // The whole output is compared, so a second line or a missing newline fails too.
  EXPECT_EQ(run.out, std::string("stashbox ") + SBX_VERSION + "\n");
}

// An empty fixture that only carries the parameter; the TEST_P body below runs once for each row
// of kCases.
class HelpTest : public testing::TestWithParam<Case> {};

TEST_P(HelpTest, PrintsTheHelpAndSucceeds) {
  const cli_test::CommandRun run = cli_test::runStashbox(GetParam().args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // EXPECT rather than ASSERT lets the loop go on, so one run reports every missing mention of a
  // row.
  for (const char* mention : GetParam().mentions) {
    EXPECT_NE(run.out.find(mention), std::string::npos) << mention << " in\n" << run.out;
  }
}

// GoogleTest takes only letters, digits and underscores in these names and wants each one unique.
// "help after a bad code" becomes "help_after_a_bad_code"; a row name with a hyphen or a dot would
// need more replacing here.
INSTANTIATE_TEST_SUITE_P(Levels, HelpTest, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = c == ' ' ? '_' : c;
  return name;
});

// Output that cannot be written (> /dev/full) is exit status 3, for the
// help and the version as for every subcommand.
TEST(UnwritableOutputTest, HelpAndVersionAnswer3) {
  // These args go straight to cli::RunCommand, so they begin with the program name, and args[1] in
  // the failure messages is the first word after it. The first list is spelled out as a vector
  // because a bare braced list gives the loop no element type to deduce; the others convert to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"stashbox", "--help"},
                                               {"stashbox", "--version"},
                                               {"stashbox", "load", "--help"},
                                               {"stashbox", "help", "values"}}) {
    std::istringstream in;
    // An ostream without a buffer has badbit set from the start, so the failure needs no /dev/full
    // and is the same on every platform.
    std::ostream full(nullptr);  // every write fails
    std::ostringstream err;
    cli::Streams io{in, full, err};
    EXPECT_EQ(cli::RunCommand(args, io), 3) << args[1];
    // Standard error has a working stream of its own, and the exact comparison also shows that the
    // message comes once and nothing else with it.
    EXPECT_EQ(err.str(), "stashbox: cannot write the output\n") << args[1];
  }
}

}  // namespace
