// Windows: each system call of the careful write made to fail, one at a
// time, for a write that replaces the file and one that writes a
// hard-linked file in place: the file is its old value or its new one,
// never something between, and a write that says it is done left the new.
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

const char* const kOld = "[#a: 1, #b: 2]";
const char* const kNew = "[#a: 5, #b: 2]";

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

struct Case {
  FailingCall call;
  bool hardLinked;
};

class WindowsFailingCallTest : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { cli::RestoreCarefulCalls(); }
};

TEST_P(WindowsFailingCallTest, LeavesTheOldValueOrTheNew) {
  const Case& c = GetParam();
  const TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  const std::string name = cli_test::Utf8FromPath(file);
  ASSERT_EQ(runStashbox({"save", name, kOld}).status, 0);
  if (c.hardLinked) {
    ASSERT_TRUE(CreateHardLinkW((folder.path() / "second.sbx").wstring().c_str(),
                                file.wstring().c_str(), nullptr));
  }
  c.call.fail(cli::CarefulCalls());
  const int status = runStashbox({"set", name, "a", "5"}).status;
  cli::RestoreCarefulCalls();

  const std::string loaded = runStashbox({"load", name}).out;
  const std::string old = std::string(kOld) + "\n", fresh = std::string(kNew) + "\n";
  // A failure after the last byte is in place may leave the new value.
  EXPECT_TRUE(loaded == old || loaded == fresh) << c.call.name << " failed: " << loaded;
  if (status == 0) {
    EXPECT_EQ(loaded, fresh) << c.call.name << " failed, yet the write said it was done";
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const FailingCall& call : kCalls) {
    for (const bool hardLinked : {false, true}) cases.push_back({call, hardLinked});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachCall, WindowsFailingCallTest, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.call.name) +
                                  (info.param.hardLinked ? "_HardLinked" : "_Replaced");
                         });

}  // namespace
