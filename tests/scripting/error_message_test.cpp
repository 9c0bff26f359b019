// stashBoxGetError: every result code's message, as a Lingo string.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "lingo_calls.h"

namespace {

// One row of the table. The code travels to the module as decimal text that is parsed into an
// integer value, and the message is compared byte for byte.
struct MessageCase {
  int32_t code;
  const char* message;
};

const MessageCase kMessages[] = {
    {5000, "list access error"},
    {5001, "problem appending to list"},
    {5002, "could not convert from Lingo value"},
    {5003, "could not convert to Lingo value"},
    {5004, "read error"},
    {6000, "could not delete existing file (in use?)"},
    {6001, "could not create file"},
    {6002, "could not set pathname spec"},
    {6003, "problem opening stream"},
    {6004, "problem writing to stream"},
    {6005, "problem positioning stream"},
    {6006, "problem getting stream position"},
    {6007, "write error"},
    {7000, "wrong file version"},
    {7001, "header size incorrect"},
    {8000, "failed to create file2 interface"},
    {8001, "failed to create pathname interface"},
    {8002, "failed to create file interface"},
    {8003, "failed to create stream interface"},
    {9001, "could not resolve path"},
    {9002, "file not found"},
    // Codes without a message of their own, and codes next to listed ones.
    {0, "unknown error"},
    {9000, "unknown error"},
    {9003, "unknown error"},
    {-11, "unknown error"},
    {4999, "unknown error"},
    {5005, "unknown error"},
    {6008, "unknown error"},
    {7002, "unknown error"},
    {8004, "unknown error"},
    {1, "unknown error"},
    {-5000, "unknown error"},
    {INT32_MAX, "unknown error"},
    {INT32_MIN, "unknown error"},
};

// LingoTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ErrorMessageTest : public LingoTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ErrorMessageTest, AnswersTheCodesMessageAsAString) {
  const MessageCase& c = GetParam();
  // The temporary string lives until the end of this statement, so the view in the argument list
  // is valid for the whole call.
  HostValue result = lingo.call(Lingo::kGetError, {std::to_string(c.code)});
  EXPECT_EQ(lingo.lastStatus(), kStatusOk);
  const std::optional<std::string> text = host.stringOf(result);
  // The text was copied out above, so the value is given back before the ASSERT, which could leave
  // the test early and make the tear-down check report a leftover reference.
  host.release(result);
  ASSERT_TRUE(text.has_value()) << "the result is always a string";
  EXPECT_EQ(*text, c.message);
  // Exactly one host call: making the string (the argument is read as it
  // stands).
  EXPECT_EQ(host.log().names(), std::vector<std::string>{"value.MakeStringValue"});
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorMessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& info) {
                           // GoogleTest wants unique names without a minus sign, so a code may
                           // stand in the table only once, and -11 becomes "Minus11".
                           const int32_t code = info.param.code;
                           // Widened before negating: INT32_MIN has no positive counterpart in 32
                           // bits, and comes out as "Minus2147483648".
                           return code < 0 ? "Minus" + std::to_string(-int64_t{code})
                                           : std::to_string(code);
                         });

}  // namespace
