// stashbox error CODE: the message of every result code, through the
// loaded module.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/run_command.h"

namespace {

using cli_test::runStashbox;

// Runs the error command on one table of codes and one table of bad arguments, with a generated
// test for each row. A code that reads as an integer ends with status 0 and its message as the
// whole of standard output, even when that message is only that the error is unknown. Arguments
// that do not read end with status 2, nothing on standard output and a complaint on standard
// error.
struct Case {
  const char* code;
  const char* message;
};

// The last two rows are the ends of the signed 32-bit range and must still read as integers; one
// step further, 2147483648 and -2147483649 stand among the bad codes.
const Case kMessages[] = {
    {"5000", "list access error"},
    {"5001", "problem appending to list"},
    {"5002", "could not convert from Lingo value"},
    {"5003", "could not convert to Lingo value"},
    {"5004", "read error"},
    {"6000", "could not delete existing file (in use?)"},
    {"6001", "could not create file"},
    {"6002", "could not set pathname spec"},
    {"6003", "problem opening stream"},
    {"6004", "problem writing to stream"},
    {"6005", "problem positioning stream"},
    {"6006", "problem getting stream position"},
    {"6007", "write error"},
    {"7000", "wrong file version"},
    {"7001", "header size incorrect"},
    {"8000", "failed to create file2 interface"},
    {"8001", "failed to create pathname interface"},
    {"8002", "failed to create file interface"},
    {"8003", "failed to create stream interface"},
    {"9001", "could not resolve path"},
    {"9002", "file not found"},
    // Codes without a message of their own, and codes that are none.
    {"9000", "unknown error"},
    {"9003", "unknown error"},
    {"-11", "unknown error"},
    {"0", "unknown error"},
    {"4999", "unknown error"},
    {"2147483647", "unknown error"},
    {"-2147483648", "unknown error"},
};

class ErrorMessageTest : public testing::TestWithParam<Case> {};

TEST_P(ErrorMessageTest, PrintsTheModulesMessage) {
  const cli_test::CommandRun run = runStashbox({"error", GetParam().code});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(GetParam().message) + "\n");
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorMessageTest, testing::ValuesIn(kMessages),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in the name of
                           // a test, so -11 becomes minus11.
                           const std::string code = info.param.code;
                           return code[0] == '-' ? "minus" + code.substr(1) : code;
                         });

struct BadCode {
  const char* name;
  std::vector<std::string> args;
  const char* errStart;
};

const BadCode kBadCodes[] = {
    {"missing", {"error"}, "stashbox: CODE is missing"},
    {"not a number", {"error", "12x"}, "stashbox: CODE must be an integer"},
    {"a float", {"error", "5000.0"}, "stashbox: CODE must be an integer"},
    {"too large", {"error", "2147483648"}, "stashbox: CODE must be an integer"},
    {"too small", {"error", "-2147483649"}, "stashbox: CODE must be an integer"},
    {"empty", {"error", ""}, "stashbox: CODE must be an integer"},
    {"two codes", {"error", "1", "2"}, "stashbox: one word too many: 2"},
};

class BadCodeTest : public testing::TestWithParam<BadCode> {};

TEST_P(BadCodeTest, IsAUsageError) {
  const cli_test::CommandRun run = runStashbox(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  // rfind from position 0 can match only at the very start, so this compares a prefix and leaves
  // the text after it open.
  EXPECT_EQ(run.err.rfind(GetParam().errStart, 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Codes, BadCodeTest, testing::ValuesIn(kBadCodes), [](const auto& info) {
  std::string name = info.param.name;
  // "not a number" becomes not_a_number; two rows must not end up with the same name, since
  // GoogleTest refuses duplicates.
  for (char& c : name) c = c == ' ' ? '_' : c;
  return name;
});

}  // namespace
