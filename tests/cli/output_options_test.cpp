// The options that choose where output goes: check --quiet, -o FILE (the
// output written as set writes a file), and a file's bytes kept off a
// terminal unless -o or --force says otherwise.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

class OutputOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runStashbox({"save", good_, "[#a: 1]"}).status, 0);
    cli_test::writeBytes(cli_test::PathFromUtf8(bad_), std::string("\x00\x02\x00\x04", 4));
  }

  // The command as it runs with standard output on a terminal.
  CommandRun OnTerminal(const std::vector<std::string>& args, const std::string& input = {}) {
    std::vector<std::string> line{"stashbox"};
    line.insert(line.end(), args.begin(), args.end());
    std::istringstream in(input);
    std::ostringstream out, err;
    cli::Streams io{in, out, err, true};
    const int status = cli::RunCommand(line, io);
    return {status, out.str(), err.str()};
  }

  TempDir folder_;
  const std::string good_ = folder_.file("good.sbx");
  const std::string bad_ = folder_.file("bad.sbx");
  const std::string out_ = folder_.file("out.txt");
};

TEST_F(OutputOptionsTest, CheckQuietPrintsOnlyTheFilesThatFail) {
  const CommandRun all = runStashbox({"check", good_, bad_});
  const CommandRun quiet = runStashbox({"check", "--quiet", good_, bad_});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(all.out.find(good_ + ": ok"), 0u) << all.out;
  EXPECT_EQ(quiet.out, all.out.substr(all.out.find('\n') + 1));
  const CommandRun fine = runStashbox({"check", "-q", good_});
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.out, "");
}

struct OutputCase {
  std::vector<std::string> args;  // {good} and {bad} stand for the files
  int status;
};

const OutputCase kOutputCases[] = {
    {{"load", "{good}", "-o", "{out}"}, 0},
    {{"-o", "{out}", "load", "{good}", "--json"}, 0},  // before the subcommand too
    {{"check", "{good}", "{bad}", "--output", "{out}"}, 1},
    {{"explain", "{good}", "-o", "{out}"}, 0},
    {{"save", "-", "[1, 2]", "-o", "{out}"}, 0},  // a file's bytes
    {{"diff", "{good}", "{good}", "--json", "-o", "{out}"}, 0},
    {{"help", "values", "-o", "{out}"}, 0},
};

class OutputFileTest : public OutputOptionsTest, public testing::WithParamInterface<OutputCase> {
 protected:
  std::vector<std::string> Args() {
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
      if (a == "{good}") a = good_;
      if (a == "{bad}") a = bad_;
      if (a == "{out}") a = out_;
    }
    return args;
  }
};

TEST_P(OutputFileTest, WritesWhatStandardOutputWouldGet) {
  std::vector<std::string> args = Args();
  const CommandRun toFile = runStashbox(args);
  EXPECT_EQ(toFile.status, GetParam().status) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == out_) args.erase(args.begin() + static_cast<long>(i) - 1, args.begin() + static_cast<long>(i) + 1);
  }
  const CommandRun toStdout = runStashbox(args);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(out_)), toStdout.out);
  EXPECT_FALSE(toStdout.out.empty());
}

INSTANTIATE_TEST_SUITE_P(Subcommands, OutputFileTest, testing::ValuesIn(kOutputCases));

TEST_F(OutputOptionsTest, AFailureThatPrintsNothingLeavesTheOutputFile) {
  cli_test::writeBytes(cli_test::PathFromUtf8(out_), "kept");
  const CommandRun run = runStashbox({"load", folder_.file("missing.sbx"), "-o", out_});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(out_)), "kept");
  const CommandRun nowhere =
      runStashbox({"load", good_, "-o", folder_.file("no/such/folder/out.txt")});
  EXPECT_EQ(nowhere.status, 3);
  EXPECT_NE(nowhere.err.find("no/such/folder/out.txt"), std::string::npos) << nowhere.err;
}

TEST_F(OutputOptionsTest, AFilesBytesAreKeptOffATerminal) {
  const std::string bytes = readBytes(cli_test::PathFromUtf8(good_));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"save", "-", "1"}, {"set", "-", "a", "2"}, {"remove", "-", "a"},
        {"insert", "-", "1", "2"}}) {
    const CommandRun run = OnTerminal(args, bytes);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(run.err,
              "stashbox: the file's bytes would go to the terminal; redirect standard output, or "
              "give -o FILE or --force\n");
  }
  const CommandRun forced = OnTerminal({"save", "-", "1", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_FALSE(forced.out.empty());
  EXPECT_EQ(OnTerminal({"save", "-", "1", "-o", out_}).status, 0);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(out_)), forced.out);
  // Text goes to a terminal as ever.
  EXPECT_EQ(OnTerminal({"load", good_}).out, "[#a: 1]\n");
}

}  // namespace
