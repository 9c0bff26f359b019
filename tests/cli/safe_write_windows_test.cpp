// Windows: what the careful write refuses before it saves anything, what it
// says when Windows knows why a file cannot be written, which folders beside
// the file it takes for its own, and that its locks leave the module's reads
// alone. (Links and the lock file's own checks are in
// windows_careful_write.sh, since a Windows program under Wine cannot make
// a Unix link.)
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "tests/cli/run_command.h"

namespace {

namespace fs = std::filesystem;
using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

const char* const kOld = "[#a: 1, #b: 2]";

class WindowsWriteTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(runStashbox({"save", file_, kOld}).status, 0); }
  std::string loaded() { return runStashbox({"load", file_}).out; }
  // Everything in the folder but the file and the lock file.
  std::vector<std::string> others() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      const std::string name = cli_test::Utf8FromPath(entry.path().filename());
      if (name != "settings.sbx" && name != ".stashbox.lock") found.push_back(name);
    }
    return found;
  }

  TempDir folder_;
  const std::string file_ = folder_.file("settings.sbx");
};

// Windows takes these names for devices in any folder, with or without an
// extension: they are refused before the module writes a byte, and nothing
// is left beside them.
TEST_F(WindowsWriteTest, RefusesReservedDeviceNamesBeforeSaving) {
  static const char* const kNames[] = {"CON", "NUL", "aux.sbx", "COM1.sbx", "lpt9", "PRN .txt"};
  for (const char* name : kNames) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"save", folder_.file(name), kOld},
          std::vector<std::string>{"set", folder_.file(name), "a", "5"}}) {
      const CommandRun run = runStashbox(args);
      EXPECT_EQ(run.status, 1) << name;
      EXPECT_EQ(run.err, "stashbox: " + folder_.file(name) +
                             ": a reserved device name on Windows, not a file's name; choose "
                             "another name\n")
          << name;
    }
  }
  EXPECT_TRUE(others().empty());
  // Output asked for a device goes to the device.
  const CommandRun discarded = runStashbox({"-o", "NUL", "load", file_});
  EXPECT_EQ(discarded.status, 0) << discarded.err;
  EXPECT_EQ(discarded.out, "");
  EXPECT_TRUE(others().empty());
  // Names that only begin like one are files like any other.
  for (const char* name : {"console.sbx", "COM10.sbx", "nul_settings.sbx"}) {
    EXPECT_EQ(runStashbox({"save", folder_.file(name), kOld}).status, 0) << name;
  }
}

struct Holder {
  const char* name;
  DWORD share;  // what the other program shares of the file
};

// A file that another program holds open without sharing its writing.
TEST_F(WindowsWriteTest, SaysWhenAnotherProgramHoldsTheFile) {
  for (const Holder holder :
       {Holder{"nothing shared", 0}, Holder{"reading shared", FILE_SHARE_READ}}) {
    HANDLE other = CreateFileW(cli_test::PathFromUtf8(file_).c_str(), GENERIC_READ, holder.share,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const CommandRun run = runStashbox({"set", file_, "a", "5"});
    CloseHandle(other);
    EXPECT_EQ(run.status, 1) << holder.name;
    EXPECT_EQ(run.err, "stashbox: " + file_ +
                           ": the file is in use by another program; close it there and try "
                           "again\n")
        << holder.name;
  }
  EXPECT_EQ(loaded(), std::string(kOld) + "\n");
  EXPECT_TRUE(others().empty());
}

TEST_F(WindowsWriteTest, SaysWhenTheFileIsReadOnly) {
  const std::wstring name = cli_test::PathFromUtf8(file_).wstring();
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
  const CommandRun run = runStashbox({"set", file_, "a", "5"});
  SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "stashbox: " + file_ +
                         ": permission denied: the file has the read-only "
                         "attribute\n");
  EXPECT_EQ(loaded(), std::string(kOld) + "\n");
}

// The hidden and system attributes stay with the file.
TEST_F(WindowsWriteTest, KeepsTheFilesAttributes) {
  const std::wstring name = cli_test::PathFromUtf8(file_).wstring();
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), kept));
  const CommandRun run = runStashbox({"set", file_, "a", "5"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(GetFileAttributesW(name.c_str()) & kept, kept);
  EXPECT_EQ(loaded(), "[#a: 5, #b: 2]\n");
}

// Folders named like the command's private ones are the user's unless a
// write of the command marked them; a marked one goes only once no write
// holds its mark.
TEST_F(WindowsWriteTest, RemovesOnlyItsOwnLeftovers) {
  const fs::path folder = folder_.path();
  struct Folder {
    const char* name;
    bool marked;
    bool markHeld;
    bool removed;
  };
  const Folder kFolders[] = {
      {".stashbox-photos", false, false, false},  // not a name of the command's
      {".stashbox-ab12CD", false, false, false},  // its name, but no mark
      {".stashbox-Xy12Zw", true, false, true},    // a killed write's
      {".stashbox-Live01", true, true, false},    // a running write's
  };
  HANDLE held = INVALID_HANDLE_VALUE;
  for (const Folder& f : kFolders) {
    fs::create_directory(folder / f.name);
    cli_test::writeBytes(folder / f.name / "new", "half a file");
    if (f.name == std::string(".stashbox-photos"))
      cli_test::writeBytes(folder / f.name / "keep", "k");
    if (f.marked) cli_test::writeBytes(folder / f.name / "mark", "stashbox private folder\n");
    if (f.markHeld) {
      held = CreateFileW((folder / f.name / "mark").c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
      OVERLAPPED whole = {};
      ASSERT_TRUE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
    }
  }
  const CommandRun run = runStashbox({"set", file_, "a", "5"});
  CloseHandle(held);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const Folder& f : kFolders) {
    EXPECT_EQ(fs::exists(folder / f.name), !f.removed) << f.name;
    if (!f.removed) {
      EXPECT_EQ(readBytes(folder / f.name / "new"), "half a file") << f.name;
    }
  }
  EXPECT_EQ(readBytes(folder / ".stashbox-photos" / "keep"), "k");
}

// The lock on the file covers one byte past its end: another program may
// still read the whole file while a write holds it. The command's own
// readers and writers wait for it, then give up.
TEST_F(WindowsWriteTest, TheFilesLockLeavesItsBytesReadable) {
  const std::string bytes = readBytes(cli_test::PathFromUtf8(file_));
  HANDLE locked = CreateFileW(cli_test::PathFromUtf8(file_).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  OVERLAPPED byte = {};
  byte.Offset = 0x7FFFFFF0;
  ASSERT_TRUE(LockFileEx(locked, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &byte));
  const std::string whileLocked = readBytes(cli_test::PathFromUtf8(file_));
  const std::string refused =
      "stashbox: " + file_ +
      ": another process has been writing the file for 10 seconds; try again later\n";
  for (const char* subcommand : {"load", "set"}) {
    SCOPED_TRACE(subcommand);
    const auto start = std::chrono::steady_clock::now();
    const CommandRun run = subcommand == std::string("load")
                               ? runStashbox({"load", file_})
                               : runStashbox({"set", file_, "a", "5"});
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, refused);
    EXPECT_GE(waited, std::chrono::seconds(10));
  }
  CloseHandle(locked);
  EXPECT_EQ(whileLocked, bytes);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(runStashbox({"set", file_, "a", "5"}).status, 0);
}

}  // namespace
