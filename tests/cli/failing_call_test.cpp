// Each system call of the careful write made to fail, one at a time, for a
// write that replaces the file, ones that write a hard-linked file in place
// with a shorter and with a longer value, and one that makes a new file:
// the file is its old value or its new one, never something between,
// unless the failure says that it may be part old, part new; a failure
// says the system's cause; and whatever the failure left behind, the next
// write removes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <errno.h>
#include <stdio.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "cli/careful_write/system_calls_posix.h"
#include "tests/cli/run_command.h"

namespace {

namespace fs = std::filesystem;
using cli_test::CommandRun;
using cli_test::runStashbox;

const char* const kShort = "[#a: 1, #b: 2]";
const char* const kLong = "[#a: \"a string that makes the value longer\", #b: 2]";

// A function of an entry's type that fails with EIO.
template <typename Entry>
struct Failing;
template <typename Result, typename... Arguments>
struct Failing<Result (*)(Arguments...)> {
  static Result Call(Arguments...) {
    errno = EIO;
    return static_cast<Result>(-1);
  }
};

struct FailingCall {
  const char* name;
  void (*fail)(cli::CarefulWriteCalls& calls);
};

#define SBX_FAILING(entry)                                                                 \
  FailingCall {                                                                            \
#entry, [](cli::CarefulWriteCalls & c) { c.entry = Failing<decltype(c.entry)>::Call; } \
  }

const FailingCall kCalls[] = {
    SBX_FAILING(open),           SBX_FAILING(openat),       SBX_FAILING(fstat),
    SBX_FAILING(fstatat),        SBX_FAILING(faccessat),    SBX_FAILING(readlinkat),
    SBX_FAILING(mkdirat),        SBX_FAILING(unlinkat),     SBX_FAILING(renameat),
    SBX_FAILING(linkat),         SBX_FAILING(flock),        SBX_FAILING(fcntl),
    SBX_FAILING(fchmod),         SBX_FAILING(fchown),       SBX_FAILING(fallocate),
    SBX_FAILING(pread),          SBX_FAILING(pwrite),       SBX_FAILING(write),
    SBX_FAILING(ftruncate),      SBX_FAILING(fsync),        SBX_FAILING(copyAcl),
    SBX_FAILING(copyAttributes), SBX_FAILING(getFileFlags),
};

// A write in place makes the file its new length around the copy, so its
// value is shorter or longer than the old one.
enum class Shape { kReplaced, kHardLinkedShorter, kHardLinkedLonger, kNew };

struct Values {
  const char* old;
  const char* setTo;  // what `set FILE a` is given
  const char* fresh;  // the value after it
};

Values ValuesFor(Shape shape) {
  if (shape == Shape::kHardLinkedShorter) return {kLong, "5", "[#a: 5, #b: 2]"};
  return {kShort, "\"a string that makes the value longer\"", kLong};
}

bool HardLinked(Shape shape) {
  return shape == Shape::kHardLinkedShorter || shape == Shape::kHardLinkedLonger;
}

struct Case {
  FailingCall call;
  Shape shape;
};

class FailingCallTest : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { cli::RestoreCarefulCalls(); }
};

TEST_P(FailingCallTest, LeavesTheOldValueOrTheNewAndSaysWhy) {
  const Case& c = GetParam();
  const Values values = ValuesFor(c.shape);
  const TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  // The file is made in place first (with a link, or through a link
  // through folders) so that a missing file reads as no file.
  if (c.shape != Shape::kNew) {
    ASSERT_EQ(runStashbox({"save", file.string(), values.old}).status, 0);
  }
  if (HardLinked(c.shape)) fs::create_hard_link(file, folder.path() / "other.sbx");
  c.call.fail(cli::CarefulCalls());
  const CommandRun failed = c.shape == Shape::kNew
                                ? runStashbox({"save", file.string(), values.fresh})
                                : runStashbox({"set", file.string(), "a", values.setTo});
  cli::RestoreCarefulCalls();
  const CommandRun loaded = runStashbox({"load", file.string()});
  if (failed.status == 0) {
    EXPECT_EQ(loaded.out, std::string(values.fresh) + "\n") << failed.err;
  } else {
    std::string said = failed.err;
    for (char& c : said) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only a write in place may have gone on past the old bytes, and it
    // says so.
    if (said.find("it may be part old, part new") == std::string::npos) {
      EXPECT_EQ(loaded.out, c.shape == Shape::kNew ? "" : std::string(values.old) + "\n")
          << failed.err;
    } else {
      EXPECT_TRUE(HardLinked(c.shape)) << failed.err;
    }
    EXPECT_NE(said.find("input/output error"), std::string::npos) << failed.err;
  }
  // The next write removes what the failed one left.
  ASSERT_EQ(runStashbox({"save", file.string(), values.old}).status, 0);
  EXPECT_EQ(cli_test::entriesBeside(folder.path()), HardLinked(c.shape) ? 2 : 1);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const FailingCall& call : kCalls) {
    for (const Shape shape :
         {Shape::kReplaced, Shape::kHardLinkedShorter, Shape::kHardLinkedLonger, Shape::kNew}) {
      cases.push_back({call, shape});
    }
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  static const char* const kShapes[] = {"Replaced", "HardLinkedShorter", "HardLinkedLonger", "New"};
  return std::string(info.param.call.name) + "_" + kShapes[static_cast<int>(info.param.shape)];
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FailingCallTest, testing::ValuesIn(AllCases()), CaseName);

// Short of descriptors, the command says so at once, whichever step ran
// out, instead of taking the failure for a change of the name and trying
// again.
TEST(FewDescriptorsTest, EachLimitSaysTooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  const TempDir folder;
  for (int limit = 5; limit <= 11; ++limit) {
    const fs::path file = folder.path() / ("f" + std::to_string(limit) + ".sbx");
    const std::string line = "sh -c 'ulimit -n " + std::to_string(limit) + "; exec " +
                             STASHBOX_PROGRAM + " save " + file.string() + " 1' 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[512];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) said.append(buffer, got);
    const int status = pclose(pipe);
    if (status == 0) continue;  // enough for this write
    for (char& c : said) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(said.find("too many open files"), std::string::npos) << limit << ": " << said;
    EXPECT_FALSE(fs::exists(file)) << limit;
  }
  EXPECT_EQ(cli_test::entriesBeside(folder.path()), 0);
}

}  // namespace
#endif  // !_WIN32
