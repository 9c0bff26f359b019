// stashbox explain and check: every field of a file, where a damaged file
// breaks, and the code that the module's load gives for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::runStashbox;
using cli_test::writeBytes;

class ExplainCheckTest : public testing::Test {
 protected:
  std::string fileOf(const std::string& name, const std::string& bytes) {
    const std::string file = folder_.file(name);
    writeBytes(cli_test::pathFromUtf8(file), bytes);
    return file;
  }
  cli_test::TempFolder folder_;
};

// The worked example of the format: [#a: 1, #b: "x"].
const std::string kExample(
    "\x00\x01\x00\x04\x00\x00\x00\x30\x00\x00\x00\x02"  // header
    "\x00\x00\x00\x0A\x00\x02"                          // property list, two pairs
    "\x00\x00\x00\x02\x00\x00"                          // #a
    "\x00\x00\x00\x01\x00\x00\x00\x01"                  // 1
    "\x00\x00\x00\x02\x00\x01"                          // #b
    "\x00\x00\x00\x03\x00\x00\x00\x02\x78\x00"          // "x"
    "\x00\x02\x61\x00\x00\x02\x62\x00",                 // the table: a, b
    56);

const char* const kExampleExplained =
    "  offset  bytes                                            meaning\n"
    "       0  00 01                                            version 1\n"
    "       2  00 04                                            header size 4\n"
    "       4  00 00 00 30                                      symbol table at offset 48\n"
    "       8  00 00 00 02                                      symbol count 2\n"
    "      12  00 00 00 0A 00 02                                property list, 2 pairs\n"
    "      18  00 00 00 02 00 00                                  property: symbol #a (index 0)\n"
    "      24  00 00 00 01 00 00 00 01                            integer 1\n"
    "      32  00 00 00 02 00 01                                  property: symbol #b (index 1)\n"
    "      38  00 00 00 03 00 00 00 02 78 00                      string \"x\" (2 bytes)\n"
    "      48  00 02 61 00                                      symbol 0: length 2, #a\n"
    "      52  00 02 62 00                                      symbol 1: length 2, #b\n";

TEST_F(ExplainCheckTest, ExplainsEveryFieldOfTheWorkedExample) {
  const CommandRun run = runStashbox({"explain", fileOf("example.sbx", kExample)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kExampleExplained);
  EXPECT_EQ(run.err, "");
}

TEST_F(ExplainCheckTest, ExplainsStandardInputLikeAFile) {
  const CommandRun run = runStashbox({"explain", "-"}, kExample);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kExampleExplained);
}

TEST_F(ExplainCheckTest, LongPayloadsGoOnOverSeveralLinesAndNestedRecordsAreIndented) {
  const std::string file = folder_.file("long.sbx");
  ASSERT_EQ(runStashbox({"save", file, "[[\"0123456789abcdefghij\"]]"}).status, 0);
  const CommandRun run = runStashbox({"explain", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(
      run.out.find("      12  00 00 00 07 00 01                                list, 1 entry\n"
                   "      18  00 00 00 07 00 01                                  list, 1 entry\n"
                   "      24  00 00 00 03 00 00 00 15 30 31 32 33 34 35 36 37      string "
                   "\"0123456789abcdefghij\" (21 bytes)\n"
                   "      40  38 39 61 62 63 64 65 66 67 68 69 6A 00\n"),
      std::string::npos)
      << run.out;
}

// Damaged files: the explanation stops at the damage, names the byte, and
// the code is the one that the module's load gives.
struct DamageCase {
  const char* name;
  std::string bytes;
  const char* lastLine;  // of standard output
  const char* verdict;   // after "stashbox: FILE: "
};

const DamageCase kDamageCases[] = {
    {"empty file", "", "damaged at byte 0: the file ends inside the header",
     "error 5004: read error (at byte 0: the file ends inside the header)"},
    {"wrong version", std::string("\x00\x02\x00\x04\x00\x00\x00\x10\x00\x00\x00\x00", 12),
     "damaged at byte 0: version 2, not 1",
     "error 7000: wrong file version (at byte 0: version 2, not 1)"},
    {"wrong header size", std::string("\x00\x01\x00\x05\x00\x00\x00\x10\x00\x00\x00\x00", 12),
     "damaged at byte 2: header size 5, not 4",
     "error 7001: header size incorrect (at byte 2: header size 5, not 4)"},
    {"symbol index beyond the table",
     kExample.substr(0, 22) + std::string("\x00\x07", 2) + kExample.substr(24),
     "damaged at byte 22: symbol index 7, beyond the 2 symbols of the table",
     "error 5004: read error (at byte 22: symbol index 7, beyond the 2 symbols of the table)"},
    {"string running past the table",
     kExample.substr(0, 42) + std::string("\x00\x00\x00\x09", 4) + kExample.substr(46),
     "damaged at byte 42: a string of 9 bytes runs past the symbol table's position 48",
     "error 5004: read error (at byte 42: a string of 9 bytes runs past the symbol table's "
     "position 48)"},
    {"table too short for its count",
     kExample.substr(0, 8) + std::string("\x00\x00\x00\x09", 4) + kExample.substr(12),
     "damaged at byte 8: the file is too short for 9 symbols from offset 48",
     "error 6005: problem positioning stream (at byte 8: the file is too short for 9 symbols "
     "from offset 48)"},
    {"name without its zero byte", kExample.substr(0, 55) + "c",
     "damaged at byte 54: symbol 1: the name has no zero byte",
     "error 5004: read error (at byte 54: symbol 1: the name has no zero byte)"},
};

class ExplainDamageTest : public ExplainCheckTest,
                          public testing::WithParamInterface<DamageCase> {};

TEST_P(ExplainDamageTest, StopsAtTheDamageWithTheModulesCode) {
  const std::string file = fileOf("damaged.sbx", GetParam().bytes);
  const CommandRun run = runStashbox({"explain", file});
  EXPECT_EQ(run.status, 1);
  ASSERT_FALSE(run.out.empty());
  const std::string out = run.out.substr(0, run.out.size() - 1);
  EXPECT_EQ(out.substr(out.rfind('\n') + 1), GetParam().lastLine) << run.out;
  EXPECT_EQ(run.err, "stashbox: " + file + ": " + GetParam().verdict + "\n");

  const CommandRun check = runStashbox({"check", file});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, file + ": " + GetParam().verdict + "\n");
  // And the load agrees.
  const std::string verdict = GetParam().verdict;
  EXPECT_EQ(runStashbox({"load", file}).err,
            "stashbox: " + file + ": " + verdict.substr(0, verdict.find(" (")) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, ExplainDamageTest, testing::ValuesIn(kDamageCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

TEST_F(ExplainCheckTest, CheckGivesOneLinePerFileAndFailsWhenAnyFileFails) {
  const std::string good = fileOf("good.sbx", kExample);
  const std::string cut = fileOf("cut.sbx", kExample.substr(0, 40));
  const std::string missing = folder_.file("missing.sbx");
  const CommandRun run = runStashbox({"check", good, cut, missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, good + ": ok, property list of 2 entries, 2 symbols, 56 bytes\n" + cut +
                         ": error 6005: problem positioning stream (at byte 8: the file is too "
                         "short for 2 symbols from offset 48)\n" +
                         missing + ": error 9002: file not found\n");
  EXPECT_EQ(run.err, "");

  const CommandRun allGood = runStashbox({"check", good, "-"}, kExample);
  EXPECT_EQ(allGood.status, 0);
  EXPECT_EQ(allGood.out,
            good +
                ": ok, property list of 2 entries, 2 symbols, 56 bytes\n"
                "standard input: ok, property list of 2 entries, 2 symbols, 56 bytes\n");
}

TEST_F(ExplainCheckTest, AFolderStandsForTheFilesInItInTheOrderOfTheirNames) {
  const std::string saves = folder_.file("saves");
  std::filesystem::create_directory(cli_test::pathFromUtf8(saves));
  fileOf("saves/b.sbx", kExample.substr(0, 12));
  fileOf("saves/a.sbx", kExample);
  std::filesystem::create_directory(cli_test::pathFromUtf8(saves + "/inner"));
  const CommandRun run = runStashbox({"check", saves});
  EXPECT_EQ(run.status, 1);
  const std::string a = cli_test::utf8FromPath(cli_test::pathFromUtf8(saves) / "a.sbx");
  const std::string b = cli_test::utf8FromPath(cli_test::pathFromUtf8(saves) / "b.sbx");
  EXPECT_EQ(run.out, a + ": ok, property list of 2 entries, 2 symbols, 56 bytes\n" + b +
                         ": error 6005: problem positioning stream (at byte 8: the file is too "
                         "short for 2 symbols from offset 48)\n");
}

TEST_F(ExplainCheckTest, ExplainOfAMissingFileGivesTheModulesCode) {
  const std::string missing = folder_.file("missing.sbx");
  const CommandRun run = runStashbox({"explain", missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "stashbox: " + missing + ": error 9002: file not found\n");
}

// Only regular files are read: whatever else a name holds answers the code
// that the module's load gives for it, at once and without a read, which
// for a pipe would wait for a writer and for /dev/zero never end.
TEST_F(ExplainCheckTest, ANameThatHoldsNoRegularFileAnswersFileNotFoundWithoutARead) {
  struct Case {
    std::string name;
    const char* kind;
  };
  std::vector<Case> cases;
  const std::string folder = folder_.file("a folder");
  std::filesystem::create_directory(cli_test::pathFromUtf8(folder));
  cases.push_back({folder, "a folder"});
#ifndef _WIN32
  const std::string fifo = folder_.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({fifo, "a named pipe"});
  cases.push_back({"/dev/zero", "a device"});
  cases.push_back({"/dev/null", "a device"});
#endif
  for (const Case& c : cases) {
    const std::string verdict =
        "error 9002: file not found (" + std::string(c.kind) + ", not a regular file)";
    const CommandRun explain = runStashbox({"explain", c.name});
    EXPECT_EQ(explain.status, 1) << c.name;
    EXPECT_EQ(explain.out, "") << c.name;
    EXPECT_EQ(explain.err, "stashbox: " + c.name + ": " + verdict + "\n");
    EXPECT_EQ(runStashbox({"load", c.name}).err,
              "stashbox: " + c.name + ": error 9002: file not found\n");
    if (c.name == folder) continue;  // check takes a folder for the files in it
    const CommandRun check = runStashbox({"check", c.name});
    EXPECT_EQ(check.status, 1) << c.name;
    EXPECT_EQ(check.out, c.name + ": " + verdict + "\n");
  }
}

}  // namespace
