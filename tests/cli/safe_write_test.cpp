// How set, remove and save replace a file: the file's mode, owner and links
// kept, a file this user may not write refused, one writer at a time, and
// nothing but the old or the new file whole whenever the command is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_command.h"
#include "tests/support/tries.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <iostream>
#include <random>
#include <thread>

#include "tests/support/child_process.h"
#endif

namespace {

namespace fs = std::filesystem;
using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

const char* const kOld = "[#a: 1, #b: 2]";
const char* const kNew = "[#a: 5, #b: 2]";

// The writing subcommands, each making kNew of kOld.
struct Writer {
  const char* name;
  std::vector<std::string> (*args)(const std::string& file);
};

const Writer kWriters[] = {
    {"set",
     [](const std::string& file) -> std::vector<std::string> {
       return {"set", file, "a", "5"};
     }},
    {"save",
     [](const std::string& file) -> std::vector<std::string> {
       return {"save", file, kNew};
     }},
};

std::string testName(std::string name) {
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// The names under `folder` that a write leaves only when it is killed.
std::vector<std::string> privateFolders(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = cli_test::Utf8FromPath(entry.path().filename());
    if (name.rfind(".stashbox-", 0) == 0) found.push_back(name);
  }
  return found;
}

// Gives `path` (a file or a folder) times an hour ahead of the clock.
void SetTimesAnHourAhead(const fs::path& path) {
#ifdef _WIN32
  // Setting a folder's times takes a handle of the folder itself.
  const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER later;
  later.LowPart = now.dwLowDateTime;
  later.HighPart = now.dwHighDateTime;
  later.QuadPart += 3600ULL * 10000000ULL;  // in 100 ns
  const FILETIME ahead = {later.LowPart, later.HighPart};
  EXPECT_TRUE(SetFileTime(handle, nullptr, &ahead, &ahead)) << GetLastError();
  CloseHandle(handle);
#else
  const struct timespec ahead[2] = {{time(nullptr) + 3600, 0}, {time(nullptr) + 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ahead, AT_SYMLINK_NOFOLLOW), 0) << errno;
#endif
}

class SafeWriteTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(runStashbox({"save", file_, kOld}).status, 0); }
  std::string loaded(const std::string& file) { return runStashbox({"load", file}).out; }

  TempDir folder_;
  const std::string file_ = folder_.file("settings.sbx");
};

class WriterTest : public SafeWriteTest, public testing::WithParamInterface<Writer> {};

// A user's own names beside the file, among them those that the command
// once used for its new file, stay as they were; a folder that a killed
// write left is not the user's and goes with the next write, whatever its
// times: made this instant (the file system's clock is finer than time()'s,
// and may be in the next second already), or ahead of the clock (made on a
// machine whose clock was ahead).
TEST_P(WriterTest, LeavesTheUsersOwnNamesAndRemovesLeftovers) {
  const fs::path folder = folder_.path();
  const fs::path leftover = folder / ".stashbox-Xy12Zw";
  const fs::path ahead = folder / ".stashbox-Ahead7";
  for (const fs::path& made : {leftover, ahead}) {
    fs::create_directory(made);
    fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace);
    cli_test::writeBytes(made / "new", "half a file");
    cli_test::writeBytes(made / "mark", "stashbox private folder\n");  // its writer is gone
  }
  SetTimesAnHourAhead(ahead / "mark");
  SetTimesAnHourAhead(ahead);
  for (const fs::path& checked : {folder, leftover}) {
    const CommandRun check = runStashbox({"check", cli_test::Utf8FromPath(checked)});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, checked == folder
                             ? file_ + ": ok, property list of 2 entries, 2 symbols, 54 bytes\n"
                             : "");
  }
  cli_test::writeBytes(folder / "settings.sbx.stashbox-new", "mine");
  fs::create_directory(folder / "settings.sbx.stashbox-new.d");
  fs::create_directory(folder / ".stashbox-abc123");  // named like ours, holding the user's file
  cli_test::writeBytes(folder / ".stashbox-abc123" / "notes", "keep");
  fs::create_directory(folder / ".stashbox-photos");  // named like ours, without our mark
  cli_test::writeBytes(folder / ".stashbox-photos" / "new", "the user's");

  const CommandRun run = runStashbox(GetParam().args(file_));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(loaded(file_), std::string(kNew) + "\n");
  EXPECT_EQ(readBytes(folder / "settings.sbx.stashbox-new"), "mine");
  EXPECT_TRUE(fs::is_directory(folder / "settings.sbx.stashbox-new.d"));
  EXPECT_EQ(readBytes(folder / ".stashbox-abc123" / "notes"), "keep");
  EXPECT_EQ(readBytes(folder / ".stashbox-photos" / "new"), "the user's");
  EXPECT_FALSE(fs::exists(leftover)) << run.err;
  EXPECT_FALSE(fs::exists(ahead)) << run.err;
}

// The file's folder is locked (flock on the folder, or LockFileEx on a
// lock file on Windows) during the write; afterwards check of the folder
// still shows the user's file alone.
TEST_P(WriterTest, LeavesNothingThatCheckReports) {
  ASSERT_EQ(runStashbox(GetParam().args(file_)).status, 0);
  const CommandRun check = runStashbox({"check", cli_test::Utf8FromPath(folder_.path())});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, file_ + ": ok, property list of 2 entries, 2 symbols, 54 bytes\n");
  EXPECT_TRUE(privateFolders(folder_.path()).empty());
}

// The module names files of at most 255 bytes; the new file's name beside
// it must not be what makes a name too long.
TEST_P(WriterTest, ReplacesAFileWhoseNameTakes255Bytes) {
  const std::string name = std::string(251, 'n') + ".sbx";
  const fs::path before = fs::current_path();
  fs::current_path(folder_.path());
  const CommandRun save = runStashbox({"save", name, kOld});
  const CommandRun run = runStashbox(GetParam().args(name));
  const std::string after = loaded(name);
  fs::current_path(before);
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(after, std::string(kNew) + "\n");
}

// A short name in a long path: the new file's name beside it is longer than
// the module takes, so the module saves it elsewhere and it is copied over.
TEST_P(WriterTest, ReplacesAFileWhosePathLeavesNoRoomForTheNewName) {
  const size_t taken = cli_test::Utf8FromPath(folder_.path()).size();
  ASSERT_LT(taken, 240u);
  const fs::path deep = folder_.path() / std::string(250 - taken, 'd');
  fs::create_directory(deep);
  const std::string file = cli_test::Utf8FromPath(deep / "x");
  ASSERT_EQ(runStashbox({"save", file, kOld}).status, 0);
  const CommandRun run = runStashbox(GetParam().args(file));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(loaded(file), std::string(kNew) + "\n");
  EXPECT_TRUE(privateFolders(folder_.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterTest, testing::ValuesIn(kWriters),
                         [](const auto& info) { return testName(info.param.name); });

// The lock another writer holds on the folder: flock on the folder itself,
// or on Windows LockFileEx on the lock file in it.
class HeldFolderLock {
 public:
  explicit HeldFolderLock(const fs::path& folder) {
#ifdef _WIN32
    handle_ = CreateFileW((folder / ".stashbox.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED whole = {};
    held_ = handle_ != INVALID_HANDLE_VALUE &&
            LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
#else
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
#endif
  }
  ~HeldFolderLock() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#else
    if (fd_ >= 0) close(fd_);
#endif
  }
  bool held() const { return held_; }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
  bool held_ = false;
};

// A second writer waits for the first; after 10 seconds it gives up and
// says so.
TEST_F(SafeWriteTest, WaitsForAnotherWriterThenGivesUp) {
  const std::string before = readBytes(file_);
  std::chrono::steady_clock::duration waited;
  CommandRun run;
  {
    const HeldFolderLock other(folder_.path());
    ASSERT_TRUE(other.held());
    const auto start = std::chrono::steady_clock::now();
    run = runStashbox({"set", file_, "a", "5"});
    waited = std::chrono::steady_clock::now() - start;
  }
  EXPECT_EQ(run.status, 1);
#ifdef _WIN32
  EXPECT_EQ(run.err, "stashbox: " + file_ +
                         ": another process has been writing in the file's folder for 10 "
                         "seconds; try again later\n");
#else
  // The holder is this test program, which the message names.
  EXPECT_EQ(run.err, "stashbox: " + file_ + ": process " + std::to_string(cli_test::processId()) +
                         " (safe_write_test) has been writing in the file's folder for 10 "
                         "seconds; try again later\n");
#endif
  EXPECT_GE(waited, std::chrono::seconds(10));
  EXPECT_EQ(readBytes(file_), before);
  EXPECT_EQ(runStashbox({"set", file_, "a", "5"}).status, 0);  // once the other is done
}

#ifndef _WIN32

bool isRoot() { return geteuid() == 0; }

struct stat statOf(const fs::path& path) {
  struct stat info = {};
  lstat(path.c_str(), &info);
  return info;
}

// How the file stands before the write, and what must hold after it.
struct Situation {
  const char* name;
  bool needsRoot;
  // Prepares the saved file and returns the name the command is given.
  fs::path (*make)(const fs::path& file);
  // "" when what was kept is right, else what is wrong.
  std::string (*kept)(const fs::path& named, const fs::path& file);
};

std::string modeIs(const fs::path& path, mode_t mode) {
  const mode_t now = statOf(path).st_mode & 07777;
  return now == mode ? "" : "mode " + std::to_string(now) + ", not " + std::to_string(mode);
}

const Situation kSituations[] = {
    {"private file", false,
     [](const fs::path& file) {
       chmod(file.c_str(), 0600);
       return file;
     },
     [](const fs::path&, const fs::path& file) { return modeIs(file, 0600); }},
    {"read-only file that root may write", true,
     [](const fs::path& file) {
       chmod(file.c_str(), 0444);
       return file;
     },
     [](const fs::path&, const fs::path& file) { return modeIs(file, 0444); }},
    {"file of another user", true,
     [](const fs::path& file) {
       const passwd* nobody = getpwnam("nobody");
       const group* nogroup = getgrnam("nogroup");
       if (nobody != nullptr && nogroup != nullptr)
         chown(file.c_str(), nobody->pw_uid, nogroup->gr_gid);
       chmod(file.c_str(), 0640);
       return file;
     },
     [](const fs::path&, const fs::path& file) -> std::string {
       const struct stat info = statOf(file);
       const passwd* nobody = getpwnam("nobody");
       const group* nogroup = getgrnam("nogroup");
       if (nobody == nullptr || nogroup == nullptr) return "no user nobody or group nogroup";
       if (info.st_uid != nobody->pw_uid || info.st_gid != nogroup->gr_gid) {
         return "owner " + std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid);
       }
       return modeIs(file, 0640);
     }},
    {"symbolic link", false,
     [](const fs::path& file) {
       const fs::path link = file.parent_path() / "link.sbx";
       fs::create_symlink(file.filename(), link);
       return link;
     },
     [](const fs::path& named, const fs::path& file) -> std::string {
       if (!fs::is_symlink(named) || fs::read_symlink(named) != file.filename()) {
         return "the link was not kept";
       }
       return runStashbox({"load", file.string()}).out == std::string(kNew) + "\n"
                  ? ""
                  : "the link's target does not hold the new value";
     }},
    {"chain of links into another folder", false,
     [](const fs::path& file) {
       const fs::path folder = file.parent_path();
       fs::create_directory(folder / "real");
       fs::rename(file, folder / "real" / "real.sbx");
       fs::create_symlink(folder / "real" / "real.sbx", folder / "second");  // absolute
       fs::create_symlink("second", file);                                   // relative
       return file;
     },
     [](const fs::path& named, const fs::path& file) -> std::string {
       const fs::path real = file.parent_path() / "real" / "real.sbx";
       if (!fs::is_symlink(named) || !fs::is_symlink(file.parent_path() / "second")) {
         return "the links were not kept";
       }
       return runStashbox({"load", real.string()}).out == std::string(kNew) + "\n"
                  ? ""
                  : "the last target does not hold the new value";
     }},
    {"two hard links", false,
     [](const fs::path& file) {
       fs::create_hard_link(file, file.parent_path() / "other.sbx");
       return file;
     },
     [](const fs::path&, const fs::path& file) -> std::string {
       const fs::path other = file.parent_path() / "other.sbx";
       if (statOf(file).st_ino != statOf(other).st_ino) return "the names are two files now";
       return runStashbox({"load", other.string()}).out == std::string(kNew) + "\n"
                  ? ""
                  : "the other name does not see the new value";
     }},
};

class KeptTest : public SafeWriteTest,
                 public testing::WithParamInterface<std::tuple<Writer, Situation>> {};

TEST_P(KeptTest, KeepsWhatTheFileWas) {
  const auto& [writer, situation] = GetParam();
  if (situation.needsRoot && !isRoot()) GTEST_SKIP() << "needs root";
  const fs::path file = cli_test::PathFromUtf8(file_);
  const fs::path named = situation.make(file);
  const CommandRun run = runStashbox(writer.args(named.string()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(loaded(named.string()), std::string(kNew) + "\n");
  EXPECT_EQ(situation.kept(named, file), "");
  EXPECT_TRUE(privateFolders(folder_.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Situations, KeptTest,
                         testing::Combine(testing::ValuesIn(kWriters),
                                          testing::ValuesIn(kSituations)),
                         [](const auto& info) {
                           return testName(std::string(std::get<0>(info.param).name) + " " +
                                           std::get<1>(info.param).name);
                         });

// The built command in a process of its own, with standard input from a
// file and its output thrown away unless asked for.
pid_t startCommand(const std::vector<std::string>& args, const std::string& input = "/dev/null",
                   const std::string& errFile = "/dev/null") {
  ChildOptions options;
  options.input = input;
  options.error = errFile;
  return startChild(args, options);
}

std::vector<std::string> command(std::vector<std::string> args) {
  args.insert(args.begin(), STASHBOX_PROGRAM);
  return args;
}

// Another user, who may write the file or not, and the folder or not.
struct OtherUserCase {
  const char* name;
  mode_t folderMode;
  mode_t fileMode;
  bool refused;  // else written: in place where the folder is not the user's to write
};

const OtherUserCase kOtherUserCases[] = {
    // The folder would let anyone replace the file; the file's mode says no.
    {"read-only file", 0777, 0444, true},
    {"file only its owner writes", 0777, 0644, true},
    {"file anyone writes in a folder only its owner writes", 0755, 0666, false},
    // Written in place under the file's own lock: the folder cannot be
    // listed, so it cannot be locked.
    {"file anyone writes in a folder others may only enter", 0711, 0666, false},
};

TEST_P(WriterTest, AnotherUserWritesOnlyWhatTheFileLetsThem) {
  if (!isRoot()) GTEST_SKIP() << "needs root, to run the command as another user";
  const TempDir errFolder;
  const std::string err = errFolder.file("err.txt");
  // The other user runs copies of the command and its module from a folder
  // anyone may enter: the build tree may lie where only its owner can.
  const TempDir tools;
  chmod(tools.path().c_str(), 0755);
  const fs::path program = fs::path(STASHBOX_PROGRAM);
  const fs::path copy = tools.path() / program.filename();
  fs::copy_file(program, copy);
  fs::copy_file(program.parent_path() / "stashbox.so", tools.path() / "stashbox.so");
  for (const OtherUserCase& c : kOtherUserCases) {
    ASSERT_EQ(runStashbox({"save", file_, kOld}).status, 0);
    chmod(folder_.path().c_str(), c.folderMode);
    chmod(file_.c_str(), c.fileMode);
    const std::string before = readBytes(file_);
    std::vector<std::string> args = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                     "--clear-groups", copy.string()};
    for (const std::string& arg : GetParam().args(file_)) args.push_back(arg);
    const pid_t pid = startCommand(args, "/dev/null", err);
    ASSERT_GT(pid, 0);
    const int status = waitForChild(pid);
    if (c.refused) {
      EXPECT_EQ(status, 1) << c.name;
      EXPECT_EQ(readBytes(err),
                "stashbox: " + file_ + ": permission denied: this user may not write the file\n");
      EXPECT_EQ(readBytes(file_), before) << c.name;
    } else {
      EXPECT_EQ(status, 0) << c.name << ": " << readBytes(err);
      EXPECT_EQ(loaded(file_), std::string(kNew) + "\n") << c.name;
    }
    EXPECT_EQ(statOf(file_).st_uid, 0u) << c.name;
    EXPECT_EQ(modeIs(file_, c.fileMode), "") << c.name;
    EXPECT_TRUE(privateFolders(folder_.path()).empty()) << c.name;
  }
}

// A link that another user planted in a folder everyone may write (/tmp)
// could point anywhere: it is not followed, as the kernel's protected
// symlinks rule has it, and the file it points at stays as it was. A link
// the user made there is followed.
TEST_P(WriterTest, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (!isRoot()) GTEST_SKIP() << "needs root, to make a link of another user's";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const fs::path shared = folder_.path() / "shared";
  fs::create_directory(shared);
  chmod(shared.c_str(), 01777);
  const fs::path planted = shared / "planted.sbx";
  fs::create_symlink(file_, planted);
  ASSERT_EQ(lchown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const std::string before = readBytes(file_);

  const CommandRun refused = runStashbox(GetParam().args(planted.string()));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "stashbox: " + planted.string() +
                             ": permission denied: a symbolic link that another user made in "
                             "a shared folder is not followed\n");
  EXPECT_EQ(readBytes(file_), before);
  EXPECT_TRUE(fs::is_symlink(planted));

  const fs::path own = shared / "own.sbx";
  fs::create_symlink(file_, own);
  EXPECT_EQ(runStashbox(GetParam().args(own.string())).status, 0);
  EXPECT_EQ(loaded(file_), std::string(kNew) + "\n");
  EXPECT_TRUE(fs::is_symlink(own));
}

TEST_F(SafeWriteTest, TwoSetsAtOnceKeepBothChanges) {
  for (int round = 1; round <= 100; ++round) {
    ASSERT_EQ(runStashbox({"save", file_, "[#a: 0, #b: 0]"}).status, 0);
    const std::string number = std::to_string(round);
    const pid_t first = startCommand(command({"set", file_, "a", number}));
    const pid_t second = startCommand(command({"set", file_, "b", number}));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_EQ(waitForChild(first), 0) << "round " << round;
    ASSERT_EQ(waitForChild(second), 0) << "round " << round;
    ASSERT_EQ(loaded(file_), "[#a: " + number + ", #b: " + number + "]\n") << "round " << round;
  }
}

// Killed at any moment, a write leaves the old file or the new one, whole,
// and nothing that check takes for a file of the user's. SIGTERM also
// leaves no private folder; one that SIGKILL leaves goes with the next
// write.
struct KillCase {
  const char* name;
  int signal;
  bool save;  // save the whole value, else set one entry
  int tries;
};

const KillCase kKillCases[] = {
    {"SIGKILL during set", SIGKILL, false, 200},
    {"SIGKILL during save", SIGKILL, true, 200},
    {"SIGTERM during set", SIGTERM, false, 50},
    {"SIGTERM during save", SIGTERM, true, 50},
};

class KillTest : public SafeWriteTest, public testing::WithParamInterface<KillCase> {};

TEST_P(KillTest, LeavesTheOldOrTheNewFileWhole) {
  const KillCase& c = GetParam();
  // Strings long enough that the write takes a few milliseconds.
  const std::string oldString = "\"" + std::string(1 << 18, 'o') + "\"";
  const std::string newString = "\"" + std::string(1 << 18, 'n') + "\"";
  const TempDir inputFolder;
  const std::string input = inputFolder.file("input.txt");
  cli_test::writeBytes(input, c.save ? "[#a: " + newString + ", #b: 2]" : newString);
  ASSERT_EQ(runStashbox({"save", file_, "-"}, "[#a: " + oldString + ", #b: 2]").status, 0);
  const std::string oldBytes = readBytes(file_);
  const std::vector<std::string> args =
      command(c.save ? std::vector<std::string>{"save", file_, "-"}
                     : std::vector<std::string>{"set", file_, "a", "-"});
  ASSERT_EQ(waitForChild(startCommand(args, input)), 0);
  const std::string newBytes = readBytes(file_);
  ASSERT_NE(oldBytes, newBytes);

  // The longest of three whole runs bounds the moments to kill at.
  std::chrono::microseconds span(0);
  for (int run = 0; run < 3; ++run) {
    cli_test::writeBytes(file_, oldBytes);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(waitForChild(startCommand(args, input)), 0);
    span = std::max(span, std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start));
  }
  std::mt19937 random(20261224);
  std::uniform_int_distribution<long> moment(0, span.count() * 11 / 10);
  const std::string folder = cli_test::Utf8FromPath(folder_.path());
  int outcomes[2] = {0, 0};
  int leftovers = 0;  // tries after which a private folder was there
  const int tries = cli_test::Tries(c.tries);
  for (int attempt = 0; attempt < tries; ++attempt) {
    cli_test::writeBytes(file_, oldBytes);
    const pid_t pid = startCommand(args, input);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(pid, c.signal);
    const int status = waitForChild(pid);
    const std::string bytes = readBytes(file_);
    ASSERT_TRUE(bytes == oldBytes || bytes == newBytes)
        << "attempt " << attempt << ": " << bytes.size() << " bytes after exit " << status;
    const CommandRun check = runStashbox({"check", folder});
    ASSERT_EQ(check.status, 0) << check.out;
    ASSERT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 1) << check.out;
    ++outcomes[bytes == newBytes ? 1 : 0];
    leftovers += privateFolders(folder_.path()).empty() ? 0 : 1;
    if (c.signal != SIGKILL) {
      ASSERT_TRUE(privateFolders(folder_.path()).empty()) << "attempt " << attempt;
    }
  }
  std::cout << "a run takes " << span.count() << " us; " << outcomes[0]
            << " kills left the old file, " << outcomes[1] << " the new, " << leftovers
            << " a private folder\n";
  ASSERT_EQ(waitForChild(startCommand(args, input)), 0);
  EXPECT_TRUE(privateFolders(folder_.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Kills, KillTest, testing::ValuesIn(kKillCases),
                         [](const auto& info) { return testName(info.param.name); });

#endif  // !_WIN32

}  // namespace
