// Call: dispatch by method index, and a nonzero result code becoming the
// integer Lingo result.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lingo_calls.h"

namespace {

class CallTest : public LingoTest {
 protected:
  // Runs Call on a record whose result the host set to `preset`.
  CallInfo callWith(int32_t method, HostValue preset, std::vector<HostValue>& args) {
    CallInfo info{};
    info.methodIndex = method;
    info.result = preset;
    info.argCount = static_cast<int32_t>(args.size());
    info.args = args.empty() ? nullptr : args.data();
    EXPECT_EQ(lingo.scripting()->Call(&info), kStatusOk);
    return info;
  }
  bool sameRecord(const HostValue& a, const HostValue& b) {
    return a.tag == b.tag && a.payload == b.payload;
  }
};

class UnknownMethodTest : public CallTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(UnknownMethodTest, DoesNothingAndLeavesTheResultAsTheHostSetIt) {
  const HostValue preset = host.parse("77");
  std::vector<HostValue> args = {host.parse("\"x.sav\""), host.parse("[1, 2]")};
  const CallInfo info = callWith(GetParam(), preset, args);
  EXPECT_TRUE(sameRecord(info.result, preset));
  EXPECT_TRUE(host.log().lines().empty()) << host.log().text();
  for (HostValue& arg : args) host.release(arg);
}

INSTANTIATE_TEST_SUITE_P(Indices, UnknownMethodTest,
                         ::testing::Values(3, 4, 100, -1, INT32_MAX, INT32_MIN));

TEST_F(CallTest, GetErrorTakesThePayloadWordWhateverTheArgumentsType) {
  // A symbol record whose payload word happens to be 9002: the code is
  // that word, read without asking the host anything about the value.
  HostValue notAnInteger = host.parse("#someSymbol");
  notAnInteger.payload = 9002;
  std::vector<HostValue> args = {notAnInteger};
  CallInfo info = callWith(Lingo::kGetError, kVoidValue, args);
  EXPECT_EQ(host.stringOf(info.result), std::optional<std::string>("file not found"));
  EXPECT_EQ(host.log().names(), std::vector<std::string>{"value.MakeStringValue"});
  host.release(info.result);
}

TEST_F(CallTest, GetErrorWithoutAnArgumentAnswersTheMessageOfCodeZero) {
  // The record behind the count must not be read: it holds a listed code.
  HostValue beyondTheCount = host.parse("5000");
  CallInfo info{};
  info.methodIndex = Lingo::kGetError;
  info.result = kVoidValue;
  info.argCount = 0;
  info.args = &beyondTheCount;
  EXPECT_EQ(lingo.scripting()->Call(&info), kStatusOk);
  EXPECT_EQ(host.stringOf(info.result), std::optional<std::string>("unknown error"));
  host.release(info.result);

  std::vector<HostValue> none;
  info = callWith(Lingo::kGetError, kVoidValue, none);
  EXPECT_EQ(host.stringOf(info.result), std::optional<std::string>("unknown error"));
  host.release(info.result);
}

TEST_F(CallTest, SaveThatSucceedsLeavesTheResultAlone) {
  const std::string file = dir.file("kept.sav");
  const HostValue preset = host.parse("77");
  std::vector<HostValue> args = {lingo.fileName(file), host.parse("[#a: 1]")};
  const CallInfo info = callWith(Lingo::kSave, preset, args);
  EXPECT_TRUE(sameRecord(info.result, preset));
  EXPECT_TRUE(host.log().matching("value.MakeIntegerValue").empty());
  EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(file)));
  for (HostValue& arg : args) host.release(arg);
}

TEST_F(CallTest, LoadThatSucceedsAnswersTheStoredValue) {
  const std::string file = dir.file("round.sav");
  ASSERT_EQ(lingo.save(file, "[#a: 1, #b: \"two\"]"), "VOID");
  EXPECT_EQ(lingo.load(file), "[#a: 1, #b: \"two\"]");
}

struct FailingCall {
  const char* name;
  int32_t method;
  const char* fault;  // an operation that fails always, or null
  bool fileExists;
  const char* expected;
  size_t nameLength = 0;  // of the whole file name; 0: a short one
};

class FailingCallTest : public CallTest, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(FailingCallTest, ResultCodeBecomesAnIntegerResult) {
  const FailingCall& c = GetParam();
  std::string file = dir.file("f.sav");
  if (c.nameLength != 0) file = dir.file(std::string(c.nameLength - dir.file("").size(), 'n'));
  if (c.fileExists) {
    ASSERT_EQ(lingo.save(file, "[\"a\", \"b\"]"), "VOID");
  }
  if (c.fault != nullptr) host.faults().failAlways(c.fault);
  host.log().clear();
  const std::string result =
      c.method == Lingo::kSave ? lingo.save(file, "[\"a\", \"b\"]") : lingo.load(file);
  host.faults().clear();
  EXPECT_EQ(result, c.expected);
  EXPECT_EQ(lingo.lastStatus(), kStatusOk);
  EXPECT_EQ(host.log().matching("value.MakeIntegerValue"),
            std::vector<std::string>{std::string("value.MakeIntegerValue(") + c.expected + ")"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingCallTest,
    ::testing::Values(
        FailingCall{"SaveWithoutFile2", Lingo::kSave, "callback.CreateInstance", false, "9001"},
        FailingCall{"SaveThatCannotCreateTheFile", Lingo::kSave, "file2.CreateFile", false, "6001"},
        FailingCall{"LoadOfAMissingFile", Lingo::kLoad, nullptr, false, "9002"},
        // A name that the 256-byte name buffer cannot hold is refused by
        // file location, which the script sees as any failure to locate.
        FailingCall{"SaveOfA256ByteName", Lingo::kSave, nullptr, false, "9001", 256},
        FailingCall{"LoadOfA256ByteName", Lingo::kLoad, nullptr, false, "9001", 256},
        FailingCall{"LoadWithoutFile2", Lingo::kLoad, "callback.CreateInstance", true, "9001"},
        // The load had begun to rebuild the value when reading failed.
        FailingCall{"LoadThatCannotAppend", Lingo::kLoad, "list.AppendToList", true, "5001"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
