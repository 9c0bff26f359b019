// How the command fails: result codes (exit 1), usage errors and value
// text it cannot read (exit 2), and a module it cannot use (exit 3).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "cli/commands/command.h"
#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::runStashbox;

// Runs the command on bad files, bad arguments, unreadable values and unusable modules, and checks
// the exit status, the stream that carries the message and its words. The tables feed
// parameterised tests, one test per row, except the parser's table, which a single test loops
// over. Calls go through runStashbox, which takes the words after the program name and gives back
// status, out and err; the test that needs an output stream of its own calls cli::RunCommand
// instead. A few neighbouring inputs that must succeed are checked too, so that the refusals do
// not spread.
std::string testName(std::string name) {
  // GoogleTest takes only ASCII letters, digits and '_' in the name of a parameterised test, so
  // "file name outside Windows-1252" becomes "file_name_outside_Windows_1252". The cast matters
  // because std::isalnum is undefined for a negative char.
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class FailureTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, and for each row of a table, so no test
  // shares its folder_ with another.
  TempDir folder_;
};

// Files the load is pointed at, by their bytes.
struct LoadCase {
  // Goes through testName to become part of the test's name, so two rows must still differ once
  // their punctuation has turned into '_'.
  const char* name;
  // A std::string with its length given, because the headers hold zero bytes: built from the bare
  // literal, a row that starts with \x00 would be empty.
  std::string bytes;
  const char* err;  // after "stashbox: FILE: "
};

// The numbers in the messages are read big-endian from the rows: 00 02 at byte 0 is version 2, 00
// 0C at byte 2 is header size 12, and 00 00 00 0C at byte 4 is position 12. The text file's "he"
// is 0x68 0x65, or 104 * 256 + 101 = 26725. The first and third rows also carry the position 12
// that the fourth is refused for, so they pin the order of the checks as well: version, then
// header size, then position.
const LoadCase kLoadCases[] = {
    {"wrong version", std::string("\x00\x02\x00\x04\x00\x00\x00\x0C\x00\x00\x00\x00", 12),
     "error 7000: wrong file version (at byte 0: version 2, not 1)\n"},
    {"not a stashBox file", "hello, world\n",
     "error 7000: wrong file version (at byte 0: not a stashBox file: its first two bytes read "
     "as version 26725, not 1)\n"},
    {"wrong header size", std::string("\x00\x01\x00\x0C\x00\x00\x00\x0C\x00\x00\x00\x00", 12),
     "error 7001: header size incorrect (at byte 2: header size 12, not 4)\n"},
    {"header only", std::string("\x00\x01\x00\x04\x00\x00\x00\x0C\x00\x00\x00\x00", 12),
     "error 5004: read error (at byte 4: a symbol table position of 12, before offset 16, leaves "
     "no room for a value)\n"},
    {"empty file", "", "error 5004: read error (at byte 0: the file ends inside the header)\n"},
};

// FailureTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LoadFailureTest : public FailureTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFailureTest, ReportsTheResultCode) {
  const std::string file = folder_.file("f");
  cli_test::writeBytes(cli_test::PathFromUtf8(file), GetParam().bytes);
  const CommandRun run = runStashbox({"load", file});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // Compared whole, so each row's text must include its closing newline, and nothing may follow
  // it.
  EXPECT_EQ(run.err, "stashbox: " + file + ": " + GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailureTest, testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return testName(info.param.name); });

// A stored integer prints as the value, also one that is a result code:
// the module answers a failure's code only after giving back the file.
TEST_F(FailureTest, StoredIntegersLoadAsValuesEvenResultCodes) {
  // 5004 and 9002 are codes that other tests here expect for real failures, a read error and a
  // missing file; stored as values they must print like 42.
  for (const char* number : {"0", "42", "-1", "4999", "9004", "9002", "5004", "-11"}) {
    const std::string file = folder_.file(std::string("n") + number);
    // The negative numbers are passed without "--" before them, so this also pins that "-1" is
    // read as VALUE and not as an option.
    ASSERT_EQ(runStashbox({"save", file, number}).status, 0);
    EXPECT_EQ(runStashbox({"load", file}).out, std::string(number) + "\n");
  }
}

TEST_F(FailureTest, ResultCodesOfCallsOnMissingFiles) {
  const std::string missing = folder_.file("missing.bin");
  const CommandRun load = runStashbox({"load", missing});
  EXPECT_EQ(load.status, 1);
  EXPECT_EQ(load.out, "");
  EXPECT_EQ(load.err, "stashbox: " + missing + ": error 9002: file not found\n");

  // The folders above the file do not exist, so the save has nowhere to create it and answers
  // 9001, where loading a missing file answers 9002.
  const std::string nowhere = folder_.file("no/such/folder/f.bin");
  const CommandRun save = runStashbox({"save", nowhere, "1"});
  EXPECT_EQ(save.status, 1);
  EXPECT_EQ(save.out, "");
  EXPECT_EQ(save.err, "stashbox: " + nowhere + ": error 9001: could not resolve path\n");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  // Only the beginning of the error text is compared. A row that ends in \n pins its first line
  // completely; the others leave the rest of the line open.
  const char* errStart;
};

const UsageCase kUsageCases[] = {
    {"no subcommand", {}, "stashbox: no subcommand given"},
    {"unknown subcommand", {"frobnicate"}, "stashbox: unknown subcommand frobnicate"},
    {"unknown option", {"load", "f", "--fast"}, "stashbox: unknown option --fast\n"},
    {"unknown option before the subcommand",
     {"--fast", "load", "f"},
     "stashbox: unknown option --fast\n"},
    {"save without a value", {"save", "f"}, "stashbox: VALUE is missing"},
    {"load with a value", {"load", "f", "1"}, "stashbox: one word too many: 1"},
    {"type without its text", {"save", "f", "1", "--type"}, "stashbox: "},
    // U+0100 has no Windows-1252 byte.
    {"file name outside Windows-1252",
     {"save", "\xC4\x80.bin", "1"},
     "stashbox: FILE cannot be a Lingo string: "},
    {"file name outside Windows-1252 on load",
     {"load", "\xC4\x80.bin"},
     "stashbox: FILE cannot be a Lingo string: "},
    {"file name of 256 bytes",
     {"save", std::string(256, 'n'), "1"},
     "stashbox: FILE is longer than 255 bytes"},
    // U+65E5 has no Windows-1252 byte either.
    {"type outside Windows-1252",
     {"save", "f", "1", "--type", "\xE6\x97\xA5"},
     "stashbox: --type cannot be a Lingo string: "},
    {"creator that is not UTF-8",
     {"save", "f", "1", "--creator", "\xFF"},
     "stashbox: --creator cannot be a Lingo string: "},
    {"value outside Windows-1252",
     {"save", "f", "\"\xE6\x97\xA5\""},
     "stashbox: cannot read VALUE: "},
    {"unfinished list", {"save", "f", "[1, 2"}, "stashbox: cannot read VALUE: "},
    {"integer out of range", {"save", "f", "2147483648"}, "stashbox: cannot read VALUE: "},
    {"two values", {"save", "f", "1 2"}, "stashbox: cannot read VALUE: "},
    {"empty value", {"save", "f", ""}, "stashbox: cannot read VALUE: "},
    // The module would store the string or name cut short at the zero byte.
    {"zero byte in a string",
     {"save", "f", "[\"a\\x00b\"]"},
     "stashbox: cannot read VALUE: line 1, column 4: a zero byte would end the text here"},
    {"zero byte in a symbol name",
     {"save", "f", "symbol(\"\\x00\")"},
     "stashbox: cannot read VALUE: line 1, column 9: a zero byte would end the text here"},
    // One level past the file's limit goes to the module, which names
    // the limit; deeper is no value the command builds.
    {"lists nested past the reader's limit",
     {"save", "f", std::string(1002, '[') + std::string(1002, ']')},
     "stashbox: cannot read VALUE: line 1, column 1002: lists nested more than 1,001 levels "
     "deep\n"},
    {"#name with a letter outside ASCII",
     {"save", "f", "#caf\xC3\xA9"},
     "stashbox: cannot read VALUE: line 1, column 5: write symbol(\"...\") for a name with "
     "characters "
     "other than ASCII letters, digits and '_', such as U+00E9"},
};

class UsageTest : public FailureTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, IsReportedWithExitStatus2AndNoCall) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The rows name their files by bare words such as "f", so a file made by mistake would land in
  // folder_, where the check for an empty folder finds it.
  std::filesystem::current_path(folder_.path());
  const CommandRun run = runStashbox(GetParam().args);
  // The working directory belongs to the whole process, so it is put back before the checks, and
  // later tests start from the usual place.
  std::filesystem::current_path(before);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(run.err.rfind(GetParam().errStart, 0), 0u) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));  // no file was made
}

// The row names must be unique within the suite, which is why the load variant of the Windows-1252
// row has "on load" added.
INSTANTIATE_TEST_SUITE_P(Args, UsageTest, testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return testName(info.param.name); });

// The limit counts the bytes of the Lingo string, not of the UTF-8 text.
TEST_F(FailureTest, AFileNameOf255WindowsBytesIsTaken) {
  std::string folder, file;
  for (int i = 0; i < 100; ++i) folder += "\xC3\xA9";  // é: two bytes of UTF-8, one of Lingo
  file = folder + std::string(54, 'e');
  const std::string name = folder + "/" + file;  // 255 bytes in Windows-1252
  std::filesystem::create_directory(folder_.path() / cli_test::PathFromUtf8(folder));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  const CommandRun save = runStashbox({"save", name, "1"});
  const CommandRun longer = runStashbox({"save", name + "e", "1"});
  std::filesystem::current_path(before);
  EXPECT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(longer.status, 2);
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / cli_test::PathFromUtf8(name)));
}

// The text, and a caret under the character where reading stopped.
struct PointerCase {
  const char* name;
  const char* text;
  const char* pointer;
};

// Each pointer has two spaces for the indent of the shown text and then one for each character
// before the place. In "[1, 2,, 3]" the second comma is the seventh character, so 2 + 6 = 8 spaces
// come before the caret. The é counts once, though it is two bytes of UTF-8.
const PointerCase kPointerCases[] = {
    {"ascii", "[1, 2,, 3]", "        ^"},
    {"after non-ASCII text", "[\"\xC3\xA9\xC3\xA9\", ?]", "         ^"},
    {"a tab", "[1,\t?]", "      ^"},
};

class PointerTest : public FailureTest, public testing::WithParamInterface<PointerCase> {};

TEST_P(PointerTest, PointsAtThePlace) {
  const CommandRun run = runStashbox({"save", folder_.file("f"), GetParam().text});
  ASSERT_EQ(run.status, 2);
  const size_t firstEnd = run.err.find('\n');
  // Stops the test here, since npos + 1 wraps to 0 and the comparison below would then run against
  // the whole error text.
  ASSERT_NE(firstEnd, std::string::npos);
  std::string shown = GetParam().text;
  // A tab is expected as one space: its width on a terminal varies, and the caret would no longer
  // stand under its character.
  for (char& c : shown) c = c == '\t' ? ' ' : c;
  EXPECT_EQ(run.err.substr(firstEnd + 1), "  " + shown + "\n" + GetParam().pointer + "\n");
}

INSTANTIATE_TEST_SUITE_P(Texts, PointerTest, testing::ValuesIn(kPointerCases),
                         [](const auto& info) { return testName(info.param.name); });

TEST_F(FailureTest, UnreadableStandardInputNamesItsSource) {
  // VALUE "-" takes the text from standard input, here a list that ends after its comma.
  const CommandRun run = runStashbox({"save", folder_.file("f"), "-"}, "[1,\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("stashbox: cannot read VALUE (standard input): ", 0), 0u) << run.err;
}

// A control byte in the shown text would hide the place the caret points at.
TEST_F(FailureTest, AZeroByteFromStandardInputIsShownAsASpace) {
  const CommandRun run =
      runStashbox({"save", folder_.file("f"), "-"}, std::string("\"a\0b\"\n", 6));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      "stashbox: cannot read VALUE (standard input): line 1, column 3: a zero byte would end the "
      "text here: Lingo texts stop at their first zero byte\n  \"a b\"\n    ^\n");
}

TEST_F(FailureTest, AModuleThatCannotBeLoadedIsExitStatus3) {
  const std::string missing = folder_.file("missing.module");
  const std::string text = folder_.file("text.module");
  cli_test::writeBytes(cli_test::PathFromUtf8(text), "not a module\n");
  // One path has no file and the other has a file that is no module; both must give the same
  // status and the same start of the message.
  for (const std::string& module : {missing, text}) {
    const CommandRun run = runStashbox({"--module", module, "error", "5000"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("stashbox: cannot load module " + module + ": ", 0), 0u) << run.err;
  }
}

// A full disk or a closed pipe must not pass for success.
TEST_F(FailureTest, OutputThatCannotBeWrittenIsExitStatus3) {
  std::istringstream in;
  std::ostream out(nullptr);  // every write fails
  std::ostringstream err;
  // Called directly because the test supplies the failing stream itself. Here the argument list
  // begins with the program name, which runStashbox is not given.
  cli::Streams io{in, out, err};
  EXPECT_EQ(cli::RunCommand({"stashbox", "error", "5000"}, io), 3);
  EXPECT_EQ(err.str(), "stashbox: cannot write the output\n");
}

TEST_F(FailureTest, ModuleMayFollowTheSubcommand) {
  // Nothing was made at this path, so status 3 shows that the option was understood after the
  // subcommand and its module tried; a usage error would be 2.
  const CommandRun run = runStashbox({"error", "5000", "--module", folder_.file("missing")});
  EXPECT_EQ(run.status, 3);
}

// The module's code says only that the stream did not open; the command
// asks the system why and says it, naming the file.
TEST_F(FailureTest, AFileWithoutReadPermissionSaysPermissionDenied) {
#ifdef _WIN32
  GTEST_SKIP() << "no read permission to take away with POSIX modes";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string file = folder_.file("private.sbx");
  // Must succeed, or the calls below would fail over a missing file instead of its permissions.
  ASSERT_EQ(runStashbox({"save", file, "[1]"}).status, 0);
  std::filesystem::permissions(cli_test::PathFromUtf8(file), std::filesystem::perms::none);
  const std::string verdict = "error 6003: problem opening stream (permission denied)";
  for (const char* command : {"load", "explain"}) {
    const CommandRun run = runStashbox({command, file});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.out, "") << command;
    EXPECT_EQ(run.err, "stashbox: " + file + ": " + verdict + "\n") << command;
  }
  // check writes its verdict to standard output, without the "stashbox: " prefix that load and
  // explain put before theirs on standard error.
  const CommandRun check = runStashbox({"check", file});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, file + ": " + verdict + "\n");
  // The checks above are EXPECTs, which do not leave the test when they fail, so the permissions
  // are given back either way.
  std::filesystem::permissions(cli_test::PathFromUtf8(file), std::filesystem::perms::owner_all);
#endif
}

// The parser's failures in the command's own words, never the parser
// library's.
struct ParserCase {
  std::vector<std::string> args;
  const char* firstLine;
};

const ParserCase kParserCases[] = {
    {{},
     "stashbox: no subcommand given; the subcommands are error, save, load, explain, check, "
     "diff, edit, get, set, insert, remove and help"},
    {{"-o", "a", "-o", "b", "load", "x"}, "stashbox: --output was given more than once"},
    {{"save", "x"}, "stashbox: VALUE is missing; usage: stashbox save [OPTIONS] FILE VALUE"},
    {{"load", "x", "y"}, "stashbox: one word too many: y; usage: stashbox load [OPTIONS] FILE"},
    {{"explain", "x", "--depth"}, "stashbox: --depth needs a value"},
    {{"load", "x", "--json=x"}, "stashbox: --json takes no value"},
};

TEST_F(FailureTest, TheParsersFailuresAreSaidInTheCommandsWords) {
  for (const ParserCase& c : kParserCases) {
    const CommandRun run = runStashbox(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine);
  }
}

#ifndef _WIN32
// A name's control characters are written as value text writes them
// (Windows allows none in a name).
TEST_F(FailureTest, ControlCharactersInANameAreEscaped) {
  const std::string name = folder_.file("a\x1b[2Jb\tc");
  const CommandRun load = runStashbox({"load", name});
  EXPECT_EQ(load.err,
            "stashbox: " + folder_.file("a\\x1b[2Jb\\tc") + ": error 9002: file not found\n");
  ASSERT_EQ(runStashbox({"save", name, "1"}).status, 0);
  EXPECT_EQ(runStashbox({"check", name}).out.rfind(folder_.file("a\\x1b[2Jb\\tc: ok"), 0), 0u);
}
#endif

}  // namespace
