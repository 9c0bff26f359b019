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
#include "tests/support/scoped_environment.h"

namespace {

using cli_test::CommandRun;
using cli_test::runStashbox;
using cli_test::writeBytes;

// Writes small save files byte by byte, runs explain or check on them, and compares the exit
// status, standard output and standard error with exact text. A test gets its file from fileOf,
// which puts the bytes into the fixture's temporary folder and hands back the name that goes both
// on the command line and into the expected messages. One 56-byte example is the base: the damage
// table cuts it or overwrites one field at a known offset, so the byte named in a message can be
// worked out by hand. The two parameterized fixtures derive from this one and run one body over a
// table of cases. The tables are built from string constants of the same file, so those constants
// must stand above them.
class ExplainCheckTest : public testing::Test {
 protected:
  // `name` may lead into a subfolder, as "saves/b.sbx" does; the tests create that folder first.
  // `bytes` is a std::string with its own length, so zero bytes inside it are part of the data.
  std::string fileOf(const std::string& name, const std::string& bytes) {
    const std::string file = folder_.file(name);
    writeBytes(cli_test::PathFromUtf8(file), bytes);
    return file;
  }
  // GoogleTest builds a new fixture object for each test, so tests that use the same file name do
  // not share a folder.
  TempDir folder_;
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

// The offsets follow from the record sizes: 12 for the header, then 6 (list), 6 (#a), 8 (integer),
// 6 (#b), 10 (string) end at 48, where the table starts, and its two entries of 4 bytes end at 56.
// What lies inside the list has its meaning set in by two columns; the table goes back to the
// outer level. The text is compared whole, so a change of a column's width shows here.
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

// The expected table holds no file name, so the same text serves for a file and for standard
// input.
TEST_F(ExplainCheckTest, ExplainsStandardInputLikeAFile) {
  const CommandRun run = runStashbox({"explain", "-"}, kExample);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kExampleExplained);
}

// A row holds 16 bytes. The string is 20 characters and a zero byte, 21 or hex 15: its record
// starts at 24 with 8 bytes of type and length, which leaves room for 8 payload bytes, and the
// other 13 go on at offset 40 with no meaning beside them. The two lists take 6 bytes each, at 12
// and 18.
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
  // Also becomes the test's name, so it must differ from case to case and hold only letters,
  // digits and spaces.
  const char* name;
  std::string bytes;
  // Without its newline; the test strips that before it compares.
  const char* lastLine;  // of standard output
  const char* verdict;   // after "stashbox: FILE: "
};

// Offsets refer to kExample. The symbol index of #a is at 22; the string's length is at 42, and 9
// bytes from 46 would end at 55, past the table at 48. With a count of 9 the two real symbols end
// at 56, so symbol 2 finds no bytes. The two 12-byte headers with a wrong version or header size
// also put the table at 16, past their own end, so they hold the order of the checks too: version
// and header size are judged before the table's position.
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
     "damaged at byte 56: the file ends inside symbol 2 of the 9 symbols of the table",
     "error 5004: read error (at byte 56: the file ends inside symbol 2 of the 9 symbols of the "
     "table)"},
    {"table past the end", kExample.substr(0, 40),
     "damaged at byte 4: the symbol table's position 48 lies past the end of the 40 bytes of "
     "the file",
     "error 6005: problem positioning stream (at byte 4: the symbol table's position 48 lies past "
     "the end of the 40 bytes of the file)"},
    {"name without its zero byte", kExample.substr(0, 55) + "c",
     "damaged at byte 54: symbol 1: the name has no zero byte",
     "error 5004: read error (at byte 54: symbol 1: the name has no zero byte)"},
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, beside the one that ExplainCheckTest already derives from.
class ExplainDamageTest : public ExplainCheckTest,
                          public testing::WithParamInterface<DamageCase> {};

TEST_P(ExplainDamageTest, StopsAtTheDamageWithTheModulesCode) {
  const std::string file = fileOf("damaged.sbx", GetParam().bytes);
  const CommandRun run = runStashbox({"explain", file});
  EXPECT_EQ(run.status, 1);
  // Must be an ASSERT: for empty output, size() - 1 below would wrap around to the largest size_t.
  ASSERT_FALSE(run.out.empty());
  // Drops the final newline, so that rfind below finds the newline before the last line and not
  // the one after it. If the output is a single line, rfind gives npos, and npos + 1 is 0, which
  // takes the whole text.
  const std::string out = run.out.substr(0, run.out.size() - 1);
  EXPECT_EQ(out.substr(out.rfind('\n') + 1), GetParam().lastLine) << run.out;
  EXPECT_EQ(run.err, "stashbox: " + file + ": " + GetParam().verdict + "\n");

  // The verdict is check's result, so it goes to standard output without the "stashbox: " prefix;
  // explain puts the same words on standard error.
  const CommandRun check = runStashbox({"check", file});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, file + ": " + GetParam().verdict + "\n");
  // And every subcommand that loads the file says the same.
  const std::string said = "stashbox: " + file + ": " + GetParam().verdict + "\n";
  // Only the first list spells out its type, which lets the compiler deduce the type of the outer
  // list; the others convert to it. The comparison is with the whole of standard error, so diff,
  // given the damaged file twice, must complain once.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"load", file},
                                               {"get", file, "a"},
                                               {"set", file, "a", "1"},
                                               {"insert", file, "1", "1"},
                                               {"remove", file, "a"},
                                               {"diff", file, file}}) {
    EXPECT_EQ(runStashbox(args).err, said) << args[0];
  }
}

// GoogleTest takes only letters, digits and underscores in these names. Replacing the spaces is
// enough for the names in kDamageCases; a case with other punctuation would need the fuller
// replacement that the ExplainShowsTest suite uses.
INSTANTIATE_TEST_SUITE_P(Files, ExplainDamageTest, testing::ValuesIn(kDamageCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

// The cut file stands in the middle, so the line for the missing one shows that a failure does not
// end the run. Failures are lines of standard output like the rest, and standard error stays
// empty.
TEST_F(ExplainCheckTest, CheckGivesOneLinePerFileAndFailsWhenAnyFileFails) {
  const std::string good = fileOf("good.sbx", kExample);
  const std::string cut = fileOf("cut.sbx", kExample.substr(0, 40));
  const std::string missing = folder_.file("missing.sbx");
  const CommandRun run = runStashbox({"check", good, cut, missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, good + ": ok, property list of 2 entries, 2 symbols, 56 bytes\n" + cut +
                         ": error 6005: problem positioning stream (at byte 4: the symbol table's "
                         "position 48 lies past the end of the 40 bytes of the file)\n" +
                         missing + ": error 9002: file not found\n");
  EXPECT_EQ(run.err, "");

  // "-" can stand among file names; its line is labelled "standard input".
  const CommandRun allGood = runStashbox({"check", good, "-"}, kExample);
  EXPECT_EQ(allGood.status, 0);
  EXPECT_EQ(allGood.out,
            good +
                ": ok, property list of 2 entries, 2 symbols, 56 bytes\n"
                "standard input: ok, property list of 2 entries, 2 symbols, 56 bytes\n");
}

TEST_F(ExplainCheckTest, AFolderStandsForTheFilesInItInTheOrderOfTheirNames) {
  const std::string saves = folder_.file("saves");
  std::filesystem::create_directory(cli_test::PathFromUtf8(saves));
  // Written before a.sbx, so the order of creation is not the order expected. It is the header
  // alone: 12 bytes that place the table at 48.
  fileOf("saves/b.sbx", kExample.substr(0, 12));
  fileOf("saves/a.sbx", kExample);
  // A folder inside the folder gets no line of its own.
  std::filesystem::create_directory(cli_test::PathFromUtf8(saves + "/inner"));
  const CommandRun run = runStashbox({"check", saves});
  EXPECT_EQ(run.status, 1);
  // Joined by std::filesystem, because the expected line has the platform's own separator between
  // folder and file, which on Windows is not the "/" used to create them.
  const std::string a = cli_test::Utf8FromPath(cli_test::PathFromUtf8(saves) / "a.sbx");
  const std::string b = cli_test::Utf8FromPath(cli_test::PathFromUtf8(saves) / "b.sbx");
  EXPECT_EQ(run.out, a + ": ok, property list of 2 entries, 2 symbols, 56 bytes\n" + b +
                         ": error 6005: problem positioning stream (at byte 4: the symbol table's "
                         "position 48 lies past the end of the 12 bytes of the file)\n");
}

// Unlike an empty file, for which explain still prints a last line on standard output, a missing
// one leaves standard output empty.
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
    // The words that the verdict puts in parentheses, before ", not a regular file".
    const char* kind;
  };
  std::vector<Case> cases;
  const std::string folder = folder_.file("a folder");
  std::filesystem::create_directory(cli_test::PathFromUtf8(folder));
  cases.push_back({folder, "a folder"});
#ifndef _WIN32
  // Nobody opens the other end, so a plain open for reading would hang the test here.
  const std::string fifo = folder_.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({fifo, "a named pipe"});
  cases.push_back({"/dev/zero", "a device"});
  // A read of this device ends at once, as for an empty file, and would give error 5004. The
  // expected 9002 shows that the kind of file was judged first.
  cases.push_back({"/dev/null", "a device"});
#endif
  for (const Case& c : cases) {
    const std::string verdict =
        "error 9002: file not found (" + std::string(c.kind) + ", not a regular file)";
    const CommandRun explain = runStashbox({"explain", c.name});
    EXPECT_EQ(explain.status, 1) << c.name;
    EXPECT_EQ(explain.out, "") << c.name;
    EXPECT_EQ(explain.err, "stashbox: " + c.name + ": " + verdict + "\n");
    EXPECT_EQ(runStashbox({"load", c.name}).err, "stashbox: " + c.name + ": " + verdict + "\n");
    if (c.name == folder) continue;  // check takes a folder for the files in it
    const CommandRun check = runStashbox({"check", c.name});
    EXPECT_EQ(check.status, 1) << c.name;
    EXPECT_EQ(check.out, c.name + ": " + verdict + "\n");
  }
}

// Every byte is shown, in file order: records before a cut, bytes after a
// text's zero byte and after the table; long payloads by their ends unless
// --full; lists deeper than --depth on one line.
struct ShownCase {
  const char* name;
  std::string bytes;
  // Put after the file name on the command line.
  std::vector<std::string> options;
  std::vector<std::string> lines;  // that stand in the explanation, in this order
};

// A 12-byte header: version 1, header size 4, then the two numbers as 32 bits with the high byte
// first. header(46, 0) ends in 00 00 00 2E 00 00 00 00.
std::string header(uint32_t tablePosition, uint32_t symbols) {
  std::string bytes("\x00\x01\x00\x04", 4);
  for (uint32_t n : {tablePosition, symbols}) {
    for (int i = 3; i >= 0; --i) bytes += static_cast<char>(n >> (8 * i));
  }
  return bytes;
}

// A string record of `text` (its zero byte and what follows it included).
std::string stringRecord(const std::string& text) {
  std::string bytes("\x00\x00\x00\x03", 4);
  // The length counts the whole of `text`, zero byte included: 100,001 becomes 00 01 86 A1. The
  // record is 8 bytes longer than the text, so after a 12-byte header the table belongs at 12 + 8
  // + text.size().
  for (int i = 3; i >= 0; --i) bytes += static_cast<char>(text.size() >> (8 * i));
  return bytes + text;
}

// The zero byte needs the explicit length 1; from "\0" alone std::string would take nothing.
const std::string kLongText = std::string(100000, 'a') + std::string("\0", 1);
// [[[1]], 2]
const std::string kNested = header(46, 0) + std::string(
                                                "\x00\x00\x00\x07\x00\x02"
                                                "\x00\x00\x00\x07\x00\x01"
                                                "\x00\x00\x00\x07\x00\x01"
                                                "\x00\x00\x00\x01\x00\x00\x00\x01"
                                                "\x00\x00\x00\x01\x00\x00\x00\x02",
                                                34);

// The long string's record fills 12 to 100,020. Its first row ends at 27 and its last 16 bytes
// start at 100,005, which leaves 99,977 bytes between; with --full the rows go on in steps of 16
// from 12, so the last starts at 100,012 and holds 9 bytes. In the nested case the folded list is
// 6 + 6 + 8 = 20 bytes, 18 to 37, and integer 2 follows at 38. In the cut file the property shows
// only its index, as the table with the names is gone.
const ShownCase kShownCases[] = {
    {"records before a cut",
     kExample.substr(0, 40),
     {},
     {"      24  00 00 00 01 00 00 00 01                            integer 1",
      "      32  00 00 00 02 00 01                                  property: symbol index 1",
      "      38  00 00                                              a type code, cut short",
      "damaged at byte 4: the symbol table's position 48 lies past the end of the 40 bytes of "
      "the file"}},
    {"bytes after the table",
     kExample + "junk",
     {},
     {"      52  00 02 62 00                                      symbol 1: length 2, #b",
      "      56  6A 75 6E 6B                                      4 bytes after the symbol table, "
      "never read"}},
    {"bytes after a string's zero",
     header(25, 0) + stringRecord(std::string("x\0yz\0", 5)),
     {},
     {"      12  00 00 00 03 00 00 00 05 78 00                    string \"x\" (5 bytes)",
      "      22  79 7A 00                                         3 bytes after the zero byte, "
      "never read"}},
    {"a long string by its ends",
     header(12 + 8 + 100001, 0) + stringRecord(kLongText),
     {},
     {"      12  00 00 00 03 00 01 86 A1 61 61 61 61 61 61 61 61  string "
      "\"aaaaaaaaaaaaaaaa\"...\"aaaaaaaaaaaaaaaa\" (100001 bytes)",
      "          ... 99977 bytes ...",
      "  100005  61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 00"}},
    {"a long string whole",
     header(12 + 8 + 100001, 0) + stringRecord(kLongText),
     {"--full"},
     {"      28  61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61",
      "  100012  61 61 61 61 61 61 61 61 00"}},
    {"lists deeper than --depth",
     kNested,
     {"--depth", "1"},
     {"      12  00 00 00 07 00 02                                list, 2 entries",
      "      18  00 00 00 07 00 01 00 00 00 07 00 01 00 00 00 01    list, 1 entry, bytes 18 to 37",
      "      34  00 00 00 01",
      "      38  00 00 00 01 00 00 00 02                            integer 2"}},
};

class ExplainShowsTest : public ExplainCheckTest, public testing::WithParamInterface<ShownCase> {};

TEST_P(ExplainShowsTest, EveryByteInFileOrder) {
  std::vector<std::string> args = {"explain", fileOf("shown.sbx", GetParam().bytes)};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const CommandRun run = runStashbox(args);
  size_t at = 0;
  for (const std::string& line : GetParam().lines) {
    // The newlines on both sides make this match whole lines only, not a piece of a longer one.
    const size_t found = run.out.find("\n" + line + "\n", at);
    // With --full the long string takes over 6,000 rows, so a failure prints only the start of the
    // output.
    ASSERT_NE(found, std::string::npos) << line << "\n" << run.out.substr(0, 4000);
    // Stops on the newline that closes the line found, not after it, because the next search needs
    // that newline as its opening one. One step further and two adjacent lines would no longer
    // match.
    at = found + line.size() + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ExplainShowsTest, testing::ValuesIn(kShownCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // The cast matters: isalnum is undefined for a negative char. Hyphens
                           // and apostrophes become underscores as well, so "lists deeper than
                           // --depth" turns into lists_deeper_than___depth. Names must still
                           // differ after that.
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// A 10 MB string takes a few lines, not 600,000.
TEST_F(ExplainCheckTest, AHugeStringTakesAFewLines) {
  const std::string text = std::string(10'000'000, 'b') + std::string("\0", 1);
  // The table position equals the file's size, 10,000,021: a table of no symbols may start right
  // at the end.
  const std::string file = fileOf("huge.sbx", header(12 + 8 + 10'000'001, 0) + stringRecord(text));
  const CommandRun run = runStashbox({"explain", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(std::count(run.out.begin(), run.out.end(), '\n'), 100);
}

// A folder's odd files: a name that a Lingo string cannot hold gets its
// own line and the check goes on; an empty folder says so.
TEST_F(ExplainCheckTest, CheckSaysWhichFileItCannotNameAndWhenAFolderIsEmpty) {
  const std::string saves = folder_.file("saves");
  std::filesystem::create_directory(cli_test::PathFromUtf8(saves));
  fileOf("saves/a.sbx", kExample);
  fileOf("saves/\xC4\x80.sbx", kExample);  // U+0100 has no Windows-1252 byte
  const std::string empty = folder_.file("empty");
  std::filesystem::create_directory(cli_test::PathFromUtf8(empty));
  const CommandRun run = runStashbox({"check", saves, empty});
  // A damaged or missing file gives 1; here nothing is damaged, and the status is 2.
  EXPECT_EQ(run.status, 2);
  const std::string a = cli_test::Utf8FromPath(cli_test::PathFromUtf8(saves) / "a.sbx");
  // The name goes through PathFromUtf8 because on Windows a path made from a plain char string is
  // read in the system's code page, not as UTF-8.
  const std::string odd = cli_test::Utf8FromPath(cli_test::PathFromUtf8(saves) /
                                                 cli_test::PathFromUtf8("\xC4\x80.sbx"));
  const std::string oddLine = odd + ": the name cannot be a Lingo string: ";
  // rfind with position 0 tests for a prefix. The reason after "Lingo string: " is left open.
  EXPECT_EQ(
      run.out.rfind(a + ": ok, property list of 2 entries, 2 symbols, 56 bytes\n" + oddLine, 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("\n" + empty + ": no files in the folder\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "");
}

// The working folder's files by the names load takes: a name of 255 bytes,
// the most the module takes, is not made longer by "./".
TEST_F(ExplainCheckTest, CheckOfTheWorkingFolderReadsEveryNameThatLoadReads) {
  // 251 + 4 = 255 bytes; with "./" before it the name would have 257.
  const std::string longest = std::string(251, 'a') + ".sbx";
  fileOf(longest, kExample);
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process. Keep ASSERTs out of the lines up to its
  // restoration: one that failed would return early and leave the tests that follow in this
  // folder.
  std::filesystem::current_path(folder_.path());
  const CommandRun load = runStashbox({"load", longest});
  const CommandRun check = runStashbox({"check", "."});
  const CommandRun slash = runStashbox({"check", "./"});
  std::filesystem::current_path(before);
  EXPECT_EQ(load.status, 0) << load.err;
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, longest + ": ok, property list of 2 entries, 2 symbols, 56 bytes\n");
  EXPECT_EQ(slash.out, check.out);
}

// A header that declares a value larger than the host's memory: the
// module's code (out of memory, before it reads the damage), with the size
// declared and the damage that explain shows, then what the host could
// not give. The limit is set low, as a machine's memory would be.
TEST_F(ExplainCheckTest, AFileThatDeclaresMoreThanTheHostsMemorySaysSoWithTheDamagedByte) {
  ScopedEnvironment limit("STASHBOX_MEMORY_LIMIT");
  limit.set("256M");
  // This local string hides the function header() for the rest of the test.
  std::string header = kExample.substr(0, 12);
  // Hex 12C00000 is 314,572,800. The value starts at 12, so its declared size is 314,572,788
  // bytes, above the limit of 268,435,456.
  header[4] = '\x12';  // the table at 314,572,800: the value fills the rest
  header[5] = '\xC0';
  header[6] = header[7] = '\x00';
  header[11] = '\x00';  // no symbols
  // A whole string record of 8 + 6 bytes. From offset 12 it ends at 26, the byte that the verdict
  // names, far short of the table.
  const std::string hello("\x00\x00\x00\x03\x00\x00\x00\x06hello\x00", 14);
  const std::string file = fileOf("big.sbx", header + hello);
  // The file must reach past the table's position, or the answer would be error 6005 as for the
  // cut files.
  std::filesystem::resize_file(cli_test::PathFromUtf8(file), 320000000);  // sparse
  const CommandRun check = runStashbox({"check", file});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, file +
                           ": error 9000: unknown error (the file declares a value of "
                           "314,572,788 bytes, more than the host's memory holds; damaged at "
                           "byte 26: the value ends here, not at the symbol table's position "
                           "314572800)\n");
  // Part of the expected text on standard error for both commands; "0 in use" means that the
  // refused handle is the first memory counted against the limit.
  const std::string refused =
      "stashbox: the host could not give a handle of 314,572,788 bytes: with 0 in use it would "
      "pass its memory limit of 268,435,456 bytes (256 MiB, STASHBOX_MEMORY_LIMIT); "
      "STASHBOX_MEMORY_LIMIT changes it\n";
  EXPECT_EQ(check.err, refused);
  const CommandRun explain = runStashbox({"explain", file});
  EXPECT_EQ(explain.status, 1);
  // check splits the two messages between standard output and standard error; explain puts both on
  // standard error, verdict first. check.out already begins with the file's name and ends in a
  // newline, so only the prefix is added.
  EXPECT_EQ(explain.err, "stashbox: " + check.out + refused);
}

}  // namespace
