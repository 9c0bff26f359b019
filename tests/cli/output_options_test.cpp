// The options that choose where output goes: check --quiet, -o FILE (the
// output written as set writes a file), and a file's bytes kept off a
// terminal unless -o or --force says otherwise.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands/command.h"
#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

// Tests here run against a fresh folder with one readable file, holding `[#a: 1]`, and one damaged
// file. out_ is only a name until a test or a command creates it, so its absence can be asserted,
// and so can a count of two entries in the folder.
class OutputOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runStashbox({"save", good_, "[#a: 1]"}).status, 0);
    // The length is given because the first byte is zero: built from a plain C string, the
    // contents would end there and bad.sbx would be empty.
    cli_test::writeBytes(cli_test::PathFromUtf8(bad_), std::string("\x00\x02\x00\x04", 4));
  }

  // The command as it runs with standard output on a terminal.
  CommandRun OnTerminal(const std::vector<std::string>& args, const std::string& input = {}) {
    // RunCommand takes the program's name first, as in argv, so args starts at the subcommand or
    // at an option before it.
    std::vector<std::string> line{"stashbox"};
    line.insert(line.end(), args.begin(), args.end());
    std::istringstream in(input);
    std::ostringstream out, err;
    // The last field says that standard output is a terminal. The streams are still string
    // streams, so what the command would show there is captured.
    cli::Streams io{in, out, err, true};
    const int status = cli::RunCommand(line, io);
    return {status, out.str(), err.str()};
  }

  // Declared before the paths because members are initialized in order of declaration and the
  // paths call folder_.file().
  TempDir folder_;
  const std::string good_ = folder_.file("good.sbx");
  const std::string bad_ = folder_.file("bad.sbx");
  const std::string out_ = folder_.file("out.txt");
};

// The full listing supplies the expected text: with good_ named first, its "ok" line is the first
// line, and what follows it must be exactly what --quiet prints.
TEST_F(OutputOptionsTest, CheckQuietPrintsOnlyTheFilesThatFail) {
  const CommandRun all = runStashbox({"check", good_, bad_});
  const CommandRun quiet = runStashbox({"check", "--quiet", good_, bad_});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(all.out.find(good_ + ": ok"), 0u) << all.out;
  // Drops the first line, up to and including its newline, which leaves what was printed for bad_.
  EXPECT_EQ(quiet.out, all.out.substr(all.out.find('\n') + 1));
  const CommandRun fine = runStashbox({"check", "-q", good_});
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.out, "");
}

struct OutputCase {
  std::vector<std::string> args;  // {good} and {bad} stand for the files
  int status;
};

// The file names are placeholders because this table is built before a test's folder exists. The
// check row expects status 1 and still has its output in the file: a command that reports a bad
// file has printed something worth keeping.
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
  // Works on a copy, since GetParam() returns a const reference to the table's row.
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

// Runs the case twice, with the output option and then without it, and compares the file from the
// first run with standard output from the second. No expected text is needed in the table.
TEST_P(OutputFileTest, WritesWhatStandardOutputWouldGet) {
  std::vector<std::string> args = Args();
  const CommandRun toFile = runStashbox(args);
  EXPECT_EQ(toFile.status, GetParam().status) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  // Removes the option together with its value. For {"load", good, "-o", out} the match is at i =
  // 3, so entries 2 and 3 go and {"load", good} is left. This relies on {out} following its option
  // in the rows, so that i - 1 is never below zero.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == out_)
      args.erase(args.begin() + static_cast<long>(i) - 1, args.begin() + static_cast<long>(i) + 1);
  }
  const CommandRun toStdout = runStashbox(args);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(out_)), toStdout.out);
  // Two empty results would compare equal as well, so the case has to print something to prove
  // anything.
  EXPECT_FALSE(toStdout.out.empty());
}

INSTANTIATE_TEST_SUITE_P(Subcommands, OutputFileTest, testing::ValuesIn(kOutputCases));

// The output file must not be truncated up front: when load finds no input and prints nothing, the
// earlier contents survive.
TEST_F(OutputOptionsTest, AFailureThatPrintsNothingLeavesTheOutputFile) {
  cli_test::writeBytes(cli_test::PathFromUtf8(out_), "kept");
  const CommandRun run = runStashbox({"load", folder_.file("missing.sbx"), "-o", out_});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(out_)), "kept");
  const CommandRun nowhere =
      runStashbox({"load", good_, "-o", folder_.file("no/such/folder/out.txt")});
  EXPECT_EQ(nowhere.status, 1);  // refused before load runs
  EXPECT_NE(nowhere.err.find("no/such/folder/out.txt"), std::string::npos) << nowhere.err;
}

TEST_F(OutputOptionsTest, AFilesBytesAreKeptOffATerminal) {
  const std::string bytes = readBytes(cli_test::PathFromUtf8(good_));
  // The first row spells out its type because a braced list made only of braced lists gives the
  // loop no type to deduce. The input matters to the subcommands that change a file read from
  // standard input.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"save", "-", "1"},
                                               {"set", "-", "a", "2"},
                                               {"remove", "-", "a"},
                                               {"insert", "-", "1", "2"}}) {
    const CommandRun run = OnTerminal(args, bytes);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(run.err,
              "stashbox: the file's bytes would go to the terminal; redirect standard output, or "
              "give -o FILE or --force\n");
  }
  // The same save passes with --force and with -o, and both must give identical bytes. This shows
  // that the refusal above depends on where the bytes go and not on the command itself.
  const CommandRun forced = OnTerminal({"save", "-", "1", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_FALSE(forced.out.empty());
  EXPECT_EQ(OnTerminal({"save", "-", "1", "-o", out_}).status, 0);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(out_)), forced.out);
  // Text goes to a terminal as ever.
  EXPECT_EQ(OnTerminal({"load", good_}).out, "[#a: 1]\n");
}

// -o OUT of a subcommand that changes its file: OUT gets the changed file,
// FILE stays as it was.
struct ChangeCase {
  // The first entry is the subcommand; the test puts FILE between it and the rest.
  std::vector<std::string> args;  // after FILE
  std::string changed;            // OUT's value
};

// The rows do not build on one another: FILE stays `[#a: 1, #l: [1]]` throughout, so the second
// row still shows #a as 1.
const ChangeCase kChangeCases[] = {
    {{"set", "a", "2"}, "[#a: 2, #l: [1]]"},
    {{"insert", "l.1", "0"}, "[#a: 1, #l: [0, 1]]"},
    {{"remove", "a"}, "[#l: [1]]"},
};

TEST_F(OutputOptionsTest, AChangedFileGoesToTheOutputAndTheFileStays) {
  const std::string file = folder_.file("c.sbx");
  ASSERT_EQ(runStashbox({"save", file, "[#a: 1, #l: [1]]"}).status, 0);
  const std::string before = readBytes(cli_test::PathFromUtf8(file));
  for (const ChangeCase& c : kChangeCases) {
    // For the first row this gives set, FILE, a, 2, -o, OUT.
    std::vector<std::string> args{c.args[0], file};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    args.insert(args.end(), {"-o", out_});
    const CommandRun run = runStashbox(args);
    EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readBytes(cli_test::PathFromUtf8(file)), before) << c.args[0];
    EXPECT_EQ(runStashbox({"load", out_}).out, c.changed + "\n") << c.args[0];
    // -o - puts the changed file on standard output.
    args.back() = "-";
    // OUT still holds the result of the run before, so the piped bytes can be compared with it.
    const CommandRun piped = runStashbox(args);
    EXPECT_EQ(piped.out, readBytes(cli_test::PathFromUtf8(out_))) << c.args[0];
    // Without this, a row that wrote nothing could be judged by the file of the row before it.
    std::filesystem::remove(cli_test::PathFromUtf8(out_));
  }
}

// Naming FILE itself is allowed for a subcommand that changes it. The count shows that no helper
// file stays behind.
TEST_F(OutputOptionsTest, AnOutputThatIsTheFileChangesItInPlace) {
  const CommandRun run = runStashbox({"set", good_, "a", "5", "-o", good_});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(runStashbox({"load", good_}).out, "[#a: 5]\n");
  EXPECT_EQ(cli_test::entriesBeside(folder_.path()), 2);  // good and bad
}

// Unlike set above, these subcommands only read the file, and their output would overwrite their
// own input. The rows vary where the input stands: first, second, after a leading -o, or inside a
// folder.
TEST_F(OutputOptionsTest, AnOutputThatNamesAnInputIsAUsageError) {
  const std::string before = readBytes(cli_test::PathFromUtf8(good_));
  const std::string folder = cli_test::Utf8FromPath(folder_.path());
  const std::vector<std::vector<std::string>> cases = {
      {"load", good_, "-o", good_},       {"-o", good_, "load", good_, "--json"},
      {"get", good_, "a", "-o", good_},   {"explain", good_, "-o", good_},
      {"diff", bad_, good_, "-o", good_}, {"check", bad_, good_, "-o", good_},
      {"check", folder, "-o", good_},  // a file in a folder that check reads
  };
  for (const std::vector<std::string>& args : cases) {
    const CommandRun run = runStashbox(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    // The message names the subcommand, which is args[0] unless the option comes first. With
    // {"-o", good, "load", ...} it is args[2], giving "names the file that load reads".
    EXPECT_NE(
        run.err.find("names the file that " + (args[0] == "-o" ? args[2] : args[0]) + " reads"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(readBytes(cli_test::PathFromUtf8(good_)), before) << args[0];
  }
}

// The named file already says where the bytes go, so a second destination is a usage error, found
// before either file is created.
TEST_F(OutputOptionsTest, SaveToANamedFileTakesNoOutput) {
  const std::string file = folder_.file("new.sbx");
  const CommandRun run = runStashbox({"save", file, "[1]", "-o", out_});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("save - VALUE -o OUT"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(cli_test::PathFromUtf8(file)));
  EXPECT_FALSE(std::filesystem::exists(cli_test::PathFromUtf8(out_)));
}

TEST_F(OutputOptionsTest, AFailedCommandMakesNoOutputFile) {
  const std::vector<std::vector<std::string>> cases = {
      {"set", good_, "b.c", "1"},  // no property #b
      {"set", good_, "a", "[1"},   // value text that does not read
      {"remove", good_, "b"},      //
      {"get", good_, "b"},         //
      {"load", bad_},              // a damaged file
      {"set", bad_, "a", "1"},     //
      {"save", "-", "[1"},         //
      {"error", "x"},              //
  };
  for (std::vector<std::string> args : cases) {
    // Appending the option also gives the two-word rows a third entry, which the failure message
    // below reads as args[2].
    args.insert(args.end(), {"-o", out_});
    const CommandRun run = runStashbox(args);
    // The exact status is left open because the rows mix kinds of failure: a path that names no
    // value gives 1, value text that does not read gives 2.
    EXPECT_NE(run.status, 0) << args[0];
    EXPECT_FALSE(std::filesystem::exists(cli_test::PathFromUtf8(out_)))
        << args[0] << " " << args[2];
    EXPECT_EQ(cli_test::entriesBeside(folder_.path()), 2) << args[0];
  }
}

#ifndef _WIN32
// A changed file for a FIFO or a device goes straight there, FILE left.
TEST_F(OutputOptionsTest, AChangedFileGoesStraightToAFifo) {
  const std::string before = readBytes(cli_test::PathFromUtf8(good_));
  const std::string fifo = folder_.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO waits for the other end, so reading and writing in one thread would hang. The
  // reader returns once a writer has opened and closed the FIFO itself; a new file renamed over
  // its path would not do.
  std::thread reader([&] { received = readBytes(cli_test::PathFromUtf8(fifo)); });
  const CommandRun run = runStashbox({"set", good_, "a", "3", "-o", fifo});
  // received belongs to the reader thread until this join, so it may not be looked at earlier.
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(runStashbox({"load", "-"}, received).out, "[#a: 3]\n");
  EXPECT_EQ(runStashbox({"remove", good_, "a", "-o", "/dev/null"}).status, 0);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(good_)), before);
}
#endif

}  // namespace
