// --help on every level: exit status 0, the help on stdout, and the facts
// that users rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_command.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::vector<const char*> mentions;
};

const Case kCases[] = {
    {"command",
     {"--help"},
     {"Usage: stashbox [OPTIONS] SUBCOMMAND", "--module PATH", "error", "save", "load",
      "VALUE TEXT", "stashbox.so", "EXIT STATUS"}},
    {"short", {"-h"}, {"Usage: stashbox [OPTIONS] SUBCOMMAND"}},
    {"error",
     {"error", "--help"},
     {"Usage: stashbox error [OPTIONS] CODE", "stashBoxGetError", "--module PATH", "EXIT STATUS"}},
    {"save",
     {"save", "--help"},
     {"Usage: stashbox save [OPTIONS] FILE VALUE", "savePropsToDisk", "--prefs-folder", "--type",
      "--creator", "standard input", "VALUE TEXT", "no zero byte", "media5(", "opaque(CODE)",
      "$XDG_CONFIG_HOME", "--module PATH", "EXIT STATUS"}},
    {"load",
     {"load", "--help"},
     {"Usage: stashbox load [OPTIONS] FILE", "loadPropsFromDisk", "--prefs-folder",
      "prints a stored integer as the value", "$XDG_CONFIG_HOME", "--module PATH", "EXIT STATUS"}},
    // Help wins over arguments that would be wrong.
    {"help after a bad code", {"error", "x", "--help"}, {"Usage: stashbox error"}},
};

class HelpTest : public testing::TestWithParam<Case> {};

TEST_P(HelpTest, PrintsTheHelpAndSucceeds) {
  const cli_test::CommandRun run = cli_test::runStashbox(GetParam().args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* mention : GetParam().mentions) {
    EXPECT_NE(run.out.find(mention), std::string::npos) << mention << " in\n" << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, HelpTest, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = c == ' ' ? '_' : c;
  return name;
});

}  // namespace
