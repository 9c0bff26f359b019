// The command's one mapping of a call's outcome: each kind to its exit
// status and the line standard error shows; and the careful write's
// refusals by the system, worded the same way.
#include "cli/edge/command_result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

namespace {

using client::Outcome;

// The name becomes part of the GoogleTest test name, so it must be unique in the table and use
// just letters, digits and underscores.
struct Case {
  const char* name;
  Outcome outcome;
  int status;
  const char* line;  // what Report writes, without the --help pointer
};

// The file name is fixed as f.sbx, which is why the expected lines of these outcomes begin with
// "stashbox: f.sbx:". An empty message is a case of its own: the line then says that the module
// gave none.
Outcome Refused(int32_t code, const char* message) {
  Outcome outcome = Outcome::Refused(code, "f.sbx");
  outcome.message = message;
  return outcome;
}

// Adds the system's reason and leaves the code as it is. With EACCES, error 9002 keeps its message
// and exit status 1, and gains "(permission denied)" at the end.
Outcome WithOpenError(Outcome outcome, int error) {
  outcome.system = {"open", "f.sbx", error};
  return outcome;
}

Outcome Holding(Outcome outcome, client::FileKind kind) {
  outcome.holds = kind;
  return outcome;
}

// Built as a plain refusal first, then given its own kind, so code and message still show ahead of
// the detail. The count is one above the maximum: 65536 is printed as it stands, and 65535 as
// "65,535".
Outcome Limit() {
  Outcome outcome = Refused(5002, "could not convert from Lingo value");
  outcome.kind = Outcome::Kind::kLimitBroken;
  outcome.limit = {client::BrokenLimit::Which::kListEntries, 65536, 65535};
  return outcome;
}

// The offset and the reason fill the parenthesis after the message: 12 becomes "at byte 12:".
Outcome Damaged() {
  Outcome outcome = Refused(5003, "could not convert to Lingo value");
  outcome.kind = Outcome::Kind::kDamaged;
  outcome.damageOffset = 12;
  outcome.damage = "the symbol table lies past the end";
  return outcome;
}

// Bad input has two forms, told apart by which field is set. This one leaves the problem empty,
// and its line names the 255-byte maximum, not the 300 set here.
Outcome TooLong() {
  Outcome::Input input;
  input.name = "FILE";
  input.tooLongBy = 300;
  return Outcome::BadInput(input);
}

// The other form of bad input: the problem's text ends the line word for word, after "cannot be a
// Lingo string:".
Outcome NotText() {
  Outcome::Input input;
  input.name = "FILE";
  input.problem = "U+4E00 has no Windows-1252 byte";
  return Outcome::BadInput(input);
}

class CommandResultTest : public testing::TestWithParam<Case> {};

TEST_P(CommandResultTest, GivesItsStatusAndLine) {
  const cli::CallResult result = GetParam().outcome;
  std::ostringstream err;
  EXPECT_EQ(cli::Report(result, err), GetParam().status);
  std::string line = err.str();
  // Without a newline, find gives npos and the whole text is kept, so the empty output of an ok
  // outcome passes. A raw newline in a file name would cut the line short here; the row with
  // "out\n.sbx" therefore also checks that names are escaped.
  line = line.substr(0, line.find('\n'));
  EXPECT_EQ(line, GetParam().line);
}

// Exit statuses by row: 0 for success, 1 for a refusal by the module, 2 for unusable input, 3 for
// a system failure or a fault.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CommandResultTest,
    testing::Values(
        Case{"ok", Outcome::Ok(), 0, ""},
        Case{"refused", Refused(9002, "file not found"), 1,
             "stashbox: f.sbx: error 9002: file not found"},
        Case{"refused_without_permission", WithOpenError(Refused(9002, "file not found"), EACCES),
             1, "stashbox: f.sbx: error 9002: file not found (permission denied)"},
        Case{"refused_holding_a_pipe",
             Holding(Refused(9002, "file not found"), client::FileKind::kNamedPipe), 1,
             "stashbox: f.sbx: error 9002: file not found (a named pipe, not a regular file)"},
        Case{"refused_without_a_message", Refused(9002, ""), 1,
             "stashbox: f.sbx: error 9002 (the module gave no message)"},
        Case{"limit", Limit(), 1,
             "stashbox: f.sbx: error 5002: could not convert from Lingo value (a list of 65536 "
             "entries, at most 65,535)"},
        Case{"damaged", Damaged(), 1,
             "stashbox: f.sbx: error 5003: could not convert to Lingo value (at byte 12: the "
             "symbol table lies past the end)"},
        Case{"input_too_long", TooLong(), 2,
             "stashbox: FILE is longer than 255 bytes in Windows-1252, the most the module takes"},
        Case{"input_not_text", NotText(), 2,
             "stashbox: FILE cannot be a Lingo string: U+4E00 has no Windows-1252 byte"},
        Case{"system", Outcome::SystemFailure("write", "out\n.sbx", EACCES), 3,
             "stashbox: cannot write out\\n.sbx: permission denied"},
        Case{"fault", Outcome::Fault("cannot load module m.so: no such file"), 3,
             "stashbox: cannot load module m.so: no such file"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A step of a write that the system refused: its operation and name, the
// cause, and what it left of the file, exit status 1.
struct Refusal {
  const char* name;
  client::Outcome::System system;
  // The complete output except its final newline; unlike Case, nothing after the first line is
  // dropped.
  const char* line;
};

using Left = client::Outcome::System::Left;

// Empty or default arguments drop their part of the line: no name after the operation, no closing
// clause for kUnsaid, and with no operation either, the cause alone.
client::Outcome::System Step(const char* operation, const char* name, int error,
                             Left left = Left::kUnsaid) {
  client::Outcome::System system;
  system.operation = operation;
  system.name = name;
  system.error = error;
  system.left = left;
  return system;
}

class SystemRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(SystemRefusalTest, SaysTheStepTheCauseAndWhatItLeft) {
  std::ostringstream err;
  // A refused step of a write exits with 1, whereas Outcome::SystemFailure in the table above
  // exits with 3.
  EXPECT_EQ(cli::Report(cli::CallResult::SystemRefused(GetParam().system, "f.sbx"), err), 1);
  EXPECT_EQ(err.str(), std::string(GetParam().line) + "\n");
}

// EPERM is expected in the same words as EACCES above, "permission denied".
INSTANTIATE_TEST_SUITE_P(
    Steps, SystemRefusalTest,
    testing::Values(
        Refusal{"as_it_was", Step("replace the file", "", EXDEV, Left::kAsItWas),
                "stashbox: f.sbx: cannot replace the file: invalid cross-device link; the file "
                "is as it was"},
        Refusal{"part_new", Step("write the file in place", "", EIO, Left::kPartNew),
                "stashbox: f.sbx: cannot write the file in place: input/output error; it may be "
                "part old, part new"},
        Refusal{"named_part", Step("look at", "a\tb", EMFILE),
                "stashbox: f.sbx: cannot look at a\\tb: too many open files"},
        Refusal{"cause_alone", Step("", "", ENOSPC), "stashbox: f.sbx: no space left on device"},
        Refusal{"permission", Step("keep the file's access control list", "", EPERM),
                "stashbox: f.sbx: cannot keep the file's access control list: permission "
                "denied"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A failure that no errno fits carries the system's own error, which the
// Windows build words as Windows does.
TEST(SystemRefusalWordsTest, ANativeErrorIsWordedByItsSystem) {
  // An error of 0 leaves the native number as the only cause to word.
  client::Outcome::System system = Step("make a private folder", "", 0);
  system.native = 31;
  const std::string words = cli::SystemFailureWords(system);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(words.rfind("cannot make a private folder: ", 0), 0u) << words;
#ifdef _WIN32
  // The system's exact wording is not pinned; it is enough that the numbered fallback does not
  // appear.
  EXPECT_EQ(words.find("system error"), std::string::npos) << words;
#else
  EXPECT_EQ(words, "cannot make a private folder: system error 31");
#endif
}

// Another program's hold on a file, as the Windows build maps a sharing
// violation.
TEST(SystemRefusalWordsTest, BusyIsWordedForItsPlatform) {
  const std::string words = cli::SystemCauseWords(EBUSY);
#ifdef _WIN32
  EXPECT_EQ(words, "the file is in use by another program; close it there and try again");
#else
  EXPECT_EQ(words, "device or resource busy");
#endif
}

}  // namespace
