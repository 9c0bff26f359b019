// Windows: each system call of the careful write made to fail, one at a
// time, for a write that replaces the file and ones that write a
// hard-linked file in place with a shorter and with a longer value: the
// file is its old value or its new one, never something between unless
// the failure says it may be part old, part new, and a write that says it
// is done left the new.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <type_traits>

#include "cli/careful_write/system_calls_windows.h"
#include "tests/cli/run_command.h"

namespace {

namespace fs = std::filesystem;
using cli_test::runStashbox;

const char* const kShort = "[#a: 1, #b: 2]";
const char* const kLong = "[#a: \"a string that makes the value longer\", #b: 2]";

// A function of an entry's type that fails as Windows does: FALSE, an
// invalid handle or invalid attributes, with the last error set.
template <typename Entry>
struct Failing;
template <typename Result, typename... Arguments>
struct Failing<Result(WINAPI*)(Arguments...)> {
  static Result WINAPI Call(Arguments...) {
    SetLastError(ERROR_GEN_FAILURE);
    if constexpr (std::is_pointer_v<Result>) {
      return INVALID_HANDLE_VALUE;
    } else {
      return static_cast<Result>(std::is_same_v<Result, DWORD> ? INVALID_FILE_ATTRIBUTES : FALSE);
    }
  }
};

struct FailingCall {
  const char* name;
  void (*fail)(cli::WindowsCarefulCalls& calls);
};

#define SBX_FAILING(entry)                                                                   \
  FailingCall {                                                                              \
#entry, [](cli::WindowsCarefulCalls & c) { c.entry = Failing<decltype(c.entry)>::Call; } \
  }

const FailingCall kCalls[] = {
    SBX_FAILING(CreateFileW),        SBX_FAILING(ReadFile),
    SBX_FAILING(WriteFile),          SBX_FAILING(FlushFileBuffers),
    SBX_FAILING(SetFilePointerEx),   SBX_FAILING(SetEndOfFile),
    SBX_FAILING(GetFileSizeEx),      SBX_FAILING(GetFileInformationByHandle),
    SBX_FAILING(GetFileAttributesW), SBX_FAILING(SetFileAttributesW),
    SBX_FAILING(MoveFileExW),        SBX_FAILING(ReplaceFileW),
    SBX_FAILING(LockFileEx),         SBX_FAILING(CreateDirectoryW),
};

// A write in place makes the file its new length around the copy, so its
// value is shorter or longer than the old one.
enum class Shape { kReplaced, kHardLinkedShorter, kHardLinkedLonger };

struct Case {
  FailingCall call;
  Shape shape;
};

class WindowsFailingCallTest : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { cli::RestoreCarefulCalls(); }
};

TEST_P(WindowsFailingCallTest, LeavesTheOldValueOrTheNew) {
  const Case& c = GetParam();
  const bool shorter = c.shape == Shape::kHardLinkedShorter;
  const std::string old = std::string(shorter ? kLong : kShort) + "\n";
  const std::string fresh = std::string(shorter ? "[#a: 5, #b: 2]" : kLong) + "\n";
  const TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  const std::string name = cli_test::Utf8FromPath(file);
  ASSERT_EQ(runStashbox({"save", name, old.substr(0, old.size() - 1)}).status, 0);
  if (c.shape != Shape::kReplaced) {
    ASSERT_TRUE(CreateHardLinkW((folder.path() / "second.sbx").wstring().c_str(),
                                file.wstring().c_str(), nullptr));
  }
  c.call.fail(cli::CarefulCalls());
  const cli_test::CommandRun set =
      runStashbox({"set", name, "a", shorter ? "5" : "\"a string that makes the value longer\""});
  cli::RestoreCarefulCalls();

  const std::string loaded = runStashbox({"load", name}).out;
  if (set.status == 0) {
    EXPECT_EQ(loaded, fresh) << c.call.name << " failed, yet the write said it was done";
  } else if (set.err.find("it may be part old, part new") == std::string::npos) {
    EXPECT_EQ(loaded, old) << c.call.name << " failed: " << set.err;
  } else {
    EXPECT_NE(c.shape, Shape::kReplaced) << set.err;
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const FailingCall& call : kCalls) {
    for (const Shape shape :
         {Shape::kReplaced, Shape::kHardLinkedShorter, Shape::kHardLinkedLonger}) {
      cases.push_back({call, shape});
    }
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  static const char* const kShapes[] = {"Replaced", "HardLinkedShorter", "HardLinkedLonger"};
  return std::string(info.param.call.name) + "_" + kShapes[static_cast<int>(info.param.shape)];
}

INSTANTIATE_TEST_SUITE_P(EachCall, WindowsFailingCallTest, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
