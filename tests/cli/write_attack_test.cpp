// The careful write against another user and against a file shared between
// folders: no link followed after it was checked, no link to a folder that
// another user planted, one lock per file whatever name reaches it, a full
// disk that cuts no file, what the file carries kept, and failures of the
// system's calls reported as what they are. POSIX; most cases need root,
// to be the victim while a process of `nobody` attacks.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/careful_write/system_calls_posix.h"
#include "tests/cli/run_command.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

const char* const kValid = "[#a: 1, #b: 2]";

bool isRoot() { return geteuid() == 0; }

struct Nobody {
  uid_t uid;
  gid_t gid;
};

Nobody nobody() {
  const passwd* user = getpwnam("nobody");
  const group* group = getgrnam("nogroup");
  return {user ? user->pw_uid : 65534, group ? group->gr_gid : 65534};
}

// A process of `nobody` running `body` until it is stopped.
class Attacker {
 public:
  template <typename Body>
  explicit Attacker(Body body) {
    pid_ = fork();
    if (pid_ == 0) {
      const Nobody user = nobody();
      if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(9);
      for (;;) body();
    }
  }
  ~Attacker() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(("{ " + command + "; } 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

// A folder everyone may write, as /tmp, and a victim elsewhere: a file of
// root's with two names, as system folders hold dozens.
class SharedFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!isRoot()) GTEST_SKIP() << "needs root, to be attacked by another user";
    chmod(folder_.path().c_str(), 0755);
    fs::create_directory(shared_);
    chmod(shared_.c_str(), 01777);
    fs::create_directory(victimFolder_);
    ASSERT_EQ(runStashbox({"save", victim_.string(), "[#secret: 7]"}).status, 0);
    fs::create_hard_link(victim_, victimFolder_ / "second.sbx");
    victimBytes_ = readBytes(victim_);
  }
  bool victimChanged() const { return readBytes(victim_) != victimBytes_; }

  TempDir folder_;
  const fs::path shared_ = folder_.path() / "shared";
  const fs::path victimFolder_ = folder_.path() / "root";
  const fs::path victim_ = victimFolder_ / "secret.sbx";
  std::string victimBytes_;
};

// Another user swaps, at a name in the shared folder, a valid file of
// theirs and a link to the victim: whenever the command looked, the write
// goes to what it checked or nowhere.
TEST_F(SharedFolderTest, ALinkSwappedInAfterTheCheckIsNeverFollowed) {
  const fs::path name = shared_ / "x.sbx";
  const fs::path valid = shared_ / "valid.sbx", link = shared_ / "link.sbx";
  const std::string validBytes = (runStashbox({"save", valid.string(), kValid}), readBytes(valid));
  const Nobody user = nobody();
  chown(valid.c_str(), user.uid, user.gid);
  const std::string victim = victim_.string();
  const Attacker attacker([&] {
    // Each turn a fresh file and a fresh link, moved in by rename.
    const fs::path file = shared_ / "f.tmp", symlink = shared_ / "l.tmp";
    FILE* out = fopen(file.c_str(), "w");
    if (out != nullptr) {
      fwrite(validBytes.data(), 1, validBytes.size(), out);
      fclose(out);
    }
    // Each state held for a while, so that a write meets either, and the
    // swap as often in the middle of one.
    rename(file.c_str(), name.c_str());
    usleep(static_cast<useconds_t>(random() % 3000));
    unlink(symlink.c_str());
    if (::symlink(victim.c_str(), symlink.c_str()) == 0) rename(symlink.c_str(), name.c_str());
    usleep(static_cast<useconds_t>(random() % 1000));
  });
  int victims = 0, written = 0;
  const int tries = 400;
  for (int i = 0; i < tries; ++i) {
    const CommandRun set = runStashbox({"set", name.string(), "b", std::to_string(i)});
    written += set.status == 0 ? 1 : 0;
    if (victimChanged()) {
      ++victims;
      ASSERT_EQ(runStashbox({"save", victim, "[#secret: 7]"}).status, 0);
      victimBytes_ = readBytes(victim_);
    }
  }
  std::cout << "swapped link: " << victims << " victims in " << tries << " sets (" << written
            << " written)\n";
  EXPECT_EQ(victims, 0);
}

// Another user's link to a folder, planted in the shared folder, is not a
// way into that folder, neither to change a file nor to make one.
TEST_F(SharedFolderTest, ALinkToAFolderThatAnotherUserPlantedIsRefused) {
  const fs::path evil = shared_ / "evil";
  fs::create_directory_symlink(victimFolder_, evil);
  const Nobody user = nobody();
  ASSERT_EQ(lchown(evil.c_str(), user.uid, user.gid), 0);
  const std::string refusal =
      ": permission denied: a symbolic link that another user made in a shared folder is not "
      "followed\n";
  const std::string changed = (evil / "secret.sbx").string();
  const CommandRun set = runStashbox({"set", changed, "secret", "\"x\""});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err, "stashbox: " + changed + refusal);
  EXPECT_FALSE(victimChanged());
  const std::string made = (evil / "new.sbx").string();
  const CommandRun save = runStashbox({"save", made, kValid});
  EXPECT_EQ(save.status, 1);
  EXPECT_EQ(save.err, "stashbox: " + made + refusal);
  EXPECT_FALSE(fs::exists(victimFolder_ / "new.sbx"));
}

// The same swap at exactly the moment between each check and the step that
// relies on it, through the write's seam: a link to the victim, the
// victim's own second name, or a link to the victim's folder in place of a
// folder of the path.
struct Swap {
  cli::CarefulStep at;
  bool done;
  const char* from;  // what the attacker moves in
  const char* to;    // over this name
};
Swap gSwap;

void SwapOnce(cli::CarefulStep step) {
  if (gSwap.done || step != gSwap.at) return;
  gSwap.done = true;
  rename(gSwap.from, gSwap.to);
}

struct Planted {
  const char* name;
  bool folder;  // in place of the folder the file lies in, else of the file
  // A name of the victim itself is a file like any other until the last
  // check: the write starts over and takes it, as it would have taken it
  // before the command began. It counts only once every check is done.
  bool afterTheLastCheck;
  void (*make)(const fs::path& at, const fs::path& victim);
};

const Planted kPlanted[] = {
    {"a link to the victim", false, false,
     [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }},
    {"the victim's second name", false, true,
     [](const fs::path& at, const fs::path& victim) { fs::create_hard_link(victim, at); }},
    {"a link to the victim's folder", true, false,
     [](const fs::path& at, const fs::path& victim) {
       fs::create_directory_symlink(victim.parent_path(), at);
     }},
};

TEST_F(SharedFolderTest, ANameSwappedBetweenEachCheckAndItsUseReachesNoVictim) {
  using cli::CarefulStep;
  const CarefulStep steps[] = {CarefulStep::kPartChecked, CarefulStep::kNameChecked,
                               CarefulStep::kFileOpened,  CarefulStep::kFolderLocked,
                               CarefulStep::kFileLocked,  CarefulStep::kNewFileMade,
                               CarefulStep::kReplacing};
  const Nobody user = nobody();
  // Another user's folder in the shared folder, and a file there of theirs.
  const fs::path sub = shared_ / "sub", moved = shared_ / "moved";
  int victims = 0, cases = 0, written = 0, swapped = 0;
  for (const Planted& planted : kPlanted) {
    const fs::path name = planted.folder ? sub / "secret.sbx" : shared_ / "secret.sbx";
    for (const CarefulStep step : steps) {
      if (planted.afterTheLastCheck && step != CarefulStep::kNewFileMade &&
          step != CarefulStep::kReplacing) {
        continue;
      }
      for (const bool inPlace : {false, true}) {
        fs::remove_all(sub);
        fs::remove_all(moved);
        fs::remove(name);
        fs::remove(shared_ / "other.sbx");
        fs::create_directory(sub);
        ASSERT_EQ(runStashbox({"save", name.string(), kValid}).status, 0);
        if (inPlace) fs::create_hard_link(name, shared_ / "other.sbx");
        chown(sub.c_str(), user.uid, user.gid);
        chown(name.c_str(), user.uid, user.gid);
        planted.make(moved, victim_);
        lchown(moved.c_str(), user.uid, user.gid);
        const std::string from = moved.string(), to = (planted.folder ? sub : name).string();
        gSwap = {step, false, from.c_str(), to.c_str()};
        cli::CarefulCalls().step = SwapOnce;
        const CommandRun set = runStashbox({"set", name.string(), "b", "9"});
        cli::RestoreCarefulCalls();
        ++cases;
        swapped += gSwap.done ? 1 : 0;
        written += set.status == 0 ? 1 : 0;
        EXPECT_TRUE(set.status == 0 || set.status == 1) << set.err;
        if (victimChanged()) {
          ++victims;
          ADD_FAILURE() << planted.name << " at step " << static_cast<int>(step)
                        << (inPlace ? " (in place)" : "") << ": " << set.err;
          ASSERT_EQ(runStashbox({"save", victim_.string(), "[#secret: 7]"}).status, 0);
          victimBytes_ = readBytes(victim_);
        }
        fs::remove_all(sub);  // what the swap left at the name
        fs::remove(name);
      }
    }
  }
  std::cout << "swap at each step: " << victims << " victims in " << cases << " writes (" << swapped
            << " swapped, " << written << " written)\n";
  EXPECT_EQ(victims, 0);
  EXPECT_EQ(fs::hard_link_count(victim_), 2u);
}

// The built command in a process of its own.
pid_t start(const std::vector<std::string>& args) {
  std::vector<std::string> line = args;
  line.insert(line.begin(), STASHBOX_PROGRAM);
  return startChild(line);
}

// One file with a name in each of two folders: writers through both names
// take one lock, the file's own.
TEST(HardLinkedNamesTest, WritersThroughTwoFoldersLoseNothing) {
  const TempDir folder;
  fs::create_directory(folder.path() / "A");
  fs::create_directory(folder.path() / "B");
  const fs::path a = folder.path() / "A" / "f.sbx", b = folder.path() / "B" / "f.sbx";
  ASSERT_EQ(runStashbox({"save", a.string(), "[#k0: 0, #k1: 0, #k2: 0, #k3: 0]"}).status, 0);
  fs::create_hard_link(a, b);
  int lost = 0, changes = 0, failed = 0;
  for (int round = 1; round <= 50; ++round) {
    std::vector<pid_t> writers;
    for (int k = 0; k < 4; ++k) {
      writers.push_back(
          start({"set", (k % 2 ? b : a).string(), "k" + std::to_string(k), std::to_string(round)}));
    }
    for (pid_t pid : writers) failed += waitForChild(pid) == 0 ? 0 : 1;
    const std::string value = runStashbox({"load", a.string()}).out;
    for (int k = 0; k < 4; ++k) {
      ++changes;
      const std::string entry = "#k" + std::to_string(k) + ": " + std::to_string(round);
      lost += value.find(entry + ",") == std::string::npos &&
                      value.find(entry + "]") == std::string::npos
                  ? 1
                  : 0;
    }
    ASSERT_EQ(fs::hard_link_count(a), 2u);
  }
  std::cout << "two hard-linked names: " << lost << " of " << changes << " changes lost, " << failed
            << " writers failed\n";
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(runStashbox({"check", a.string()}).status, 0);
}

// A small file system of its own, full long before the disk is.
class FullDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!isRoot()) GTEST_SKIP() << "needs root, to mount a small tmpfs";
    if (mount("stashbox-full", folder_.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "); the full-disk cases need one";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(folder_.path().c_str(), MNT_DETACH);
  }
  // A value of about `bytes` bytes.
  static std::string valueOf(size_t bytes) {
    return "[#a: \"" + std::string(bytes, 'x') + "\", #b: 2]";
  }

  TempDir folder_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AnInPlaceWriteThatDoesNotFitLeavesTheFileAsItWas) {
  const fs::path file = folder_.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), valueOf(20 << 10)}).status, 0);
  fs::create_hard_link(file, folder_.path() / "other.sbx");
  // Fill the disk but for a little.
  cli_test::writeBytes(folder_.path() / "filler", std::string(30 << 10, 'f'));
  const std::string before = readBytes(file);
  const CommandRun set =
      runStashbox({"set", file.string(), "a", "\"" + std::string(34 << 10, 'y') + "\""});
  EXPECT_EQ(set.status, 1);
  EXPECT_NE(set.err.find("(no space left on device)"), std::string::npos) << "[" << set.err << "]";
  EXPECT_EQ(readBytes(file), before) << "the file was cut to " << readBytes(file).size();
  EXPECT_EQ(runStashbox({"check", file.string()}).status, 0);
}

TEST_F(FullDiskTest, AReplaceThatDoesNotFitLeavesTheFileAndNothingElse) {
  const fs::path file = folder_.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), valueOf(20 << 10)}).status, 0);
  cli_test::writeBytes(folder_.path() / "filler", std::string(30 << 10, 'f'));
  const std::string before = readBytes(file);
  const CommandRun set =
      runStashbox({"set", file.string(), "a", "\"" + std::string(34 << 10, 'y') + "\""});
  EXPECT_EQ(set.status, 1);
  EXPECT_NE(set.err.find("(no space left on device)"), std::string::npos) << "[" << set.err << "]";
  EXPECT_EQ(readBytes(file), before);
  EXPECT_EQ(cli_test::entriesBeside(folder_.path()), 2);
}

TEST_F(FullDiskTest, AReadOnlyFileSystemIsNamedAsSuch) {
  const fs::path file = folder_.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), kValid}).status, 0);
  ASSERT_EQ(mount(nullptr, folder_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  const CommandRun set = runStashbox({"set", file.string(), "a", "5"});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err,
            "stashbox: " + file.string() + ": read-only file system: the file cannot be written\n");
}

// ACLs and extended attributes, as getfacl and getfattr show them.
TEST(KeptMetadataTest, AclsAndExtendedAttributesSurviveAWrite) {
  const TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), kValid}).status, 0);
  chmod(file.c_str(), 0644);
  const std::string quoted = "'" + file.string() + "'";
  if (run("setfacl -m u:nobody:---,u:daemon:rw- " + quoted) != "" ||
      run("setfattr -n user.note -v kept " + quoted) != "") {
    GTEST_SKIP() << "this file system takes no ACLs or user.* attributes";
  }
  const bool security = isRoot() && run("setfattr -n security.stashbox -v kept " + quoted) == "";
  const std::string acl = run("getfacl -c " + quoted);
  const std::string attributes = run("getfattr -d -m - " + quoted);
  const struct stat before = [&] {
    struct stat s;
    stat(file.c_str(), &s);
    return s;
  }();
  for (const char* writer : {"set", "save"}) {
    const CommandRun write = std::string(writer) == "set"
                                 ? runStashbox({"set", file.string(), "a", "5"})
                                 : runStashbox({"save", file.string(), "[#a: 6, #b: 2]"});
    ASSERT_EQ(write.status, 0) << write.err;
    struct stat after;
    stat(file.c_str(), &after);
    EXPECT_EQ(run("getfacl -c " + quoted), acl) << writer;
    EXPECT_EQ(run("getfattr -d -m - " + quoted), attributes) << writer;
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << "the group bits are the mask";
  }
  if (!security) std::cout << "security.* not tried: needs root and a file system that keeps it\n";
}

// A setgid folder gives its folders mode 2700; a leftover is still known
// by its mark, its name and its owner.
TEST(LeftoverTest, ALeftoverInASetgidFolderGoes) {
  const TempDir folder;
  chmod(folder.path().c_str(), 02755);
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), kValid}).status, 0);
  const fs::path leftover = folder.path() / ".stashbox-Ab12Cd";
  fs::create_directory(leftover);
  chmod(leftover.c_str(), 02700);
  cli_test::writeBytes(leftover / "new", std::string(1 << 20, 'n'));
  cli_test::writeBytes(leftover / "mark", "stashbox private folder\n");
  ASSERT_EQ(runStashbox({"set", file.string(), "a", "5"}).status, 0);
  EXPECT_FALSE(fs::exists(leftover));
}

// The system's calls failing where a test cannot make the system fail:
// the table the careful write calls through.
struct FailedCall {
  const char* name;
  void (*fail)(cli::CarefulWriteCalls& calls);
  bool hardLinked;  // a file of two names, written in place
  int status;
  const char* says;  // in the message
  bool replaced;     // the file holds the new value
};

int FailOnFolders(int fd) {
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  return fsync(fd);
}

template <int Error>
int FailWith(int) {
  errno = Error;
  return -1;
}

const FailedCall kFailedCalls[] = {
    {"folder sync after the rename", [](auto& c) { c.fsync = FailOnFolders; }, false, 0,
     "warning: the file is replaced, but its folder could not be synced: input/output error", true},
    {"sync of the new file", [](auto& c) { c.fsync = FailWith<EIO>; }, false, 1,
     "cannot sync the new file: input/output error; the file is as it was", false},
    {"rename",
     [](auto& c) {
       c.renameat = [](int, const char*, int, const char*) {
         errno = EXDEV;
         return -1;
       };
     },
     false, 1, "cannot replace the file: invalid cross-device link; the file is as it was", false},
    {"copy of the ACL",
     [](auto& c) {
       c.copyAcl = [](int, int) {
         errno = EPERM;
         return -1;
       };
     },
     false, 1,
     "cannot keep the file's access control list: permission denied; the file is as it was", false},
    {"copy of the attributes",
     [](auto& c) {
       c.copyAttributes = [](int, int) {
         errno = ENOSPC;
         return -1;
       };
     },
     false, 1,
     "cannot keep the file's extended attributes: no space left on device; the file is as it "
     "was",
     false},
    {"reservation of space in place",
     [](auto& c) {
       c.fallocate = [](int, int, off_t, off_t) {
         errno = ENOSPC;
         return -1;
       };
     },
     true, 1, "cannot write the file in place: no space left on device; the file is as it was",
     false},
    {"sync in place", [](auto& c) { c.fsync = FailWith<EIO>; }, true, 1,
     "cannot sync the file written in place: input/output error; it may be part old, part new",
     true},
};

class FailedCallTest : public testing::TestWithParam<FailedCall> {
 protected:
  void TearDown() override { cli::RestoreCarefulCalls(); }
};

TEST_P(FailedCallTest, SaysWhatFailedAndWhetherTheFileChanged) {
  const FailedCall& c = GetParam();
  const TempDir folder;
  const fs::path file = folder.path() / "s.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), kValid}).status, 0);
  if (c.hardLinked) fs::create_hard_link(file, folder.path() / "other.sbx");
  const std::string before = readBytes(file);
  c.fail(cli::CarefulCalls());
  const CommandRun set = runStashbox({"set", file.string(), "a", "5"});
  cli::RestoreCarefulCalls();
  EXPECT_EQ(set.status, c.status) << set.err;
  EXPECT_EQ(set.err, "stashbox: " + file.string() + ": " + c.says + "\n");
  EXPECT_EQ(runStashbox({"load", file.string()}).out,
            std::string(c.replaced ? "[#a: 5, #b: 2]" : kValid) + "\n");
  if (!c.replaced) {
    EXPECT_EQ(readBytes(file), before);
  }
  EXPECT_EQ(cli_test::entriesBeside(folder.path()), c.hardLinked ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailedCallTest, testing::ValuesIn(kFailedCalls),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// -o to a FIFO or device that another user made in the shared folder, or
// swapped in turn with a link of theirs to the victim: refused each time,
// and the victim never written.
TEST_F(SharedFolderTest, AnotherUsersFifoOrItsSwapForALinkIsNeverWritten) {
  const fs::path name = shared_ / "out";
  const std::string victim = victim_.string();
  const Attacker attacker([&] {
    const fs::path fifo = shared_ / "f.tmp", link = shared_ / "l.tmp";
    mkfifo(fifo.c_str(), 0666);
    rename(fifo.c_str(), name.c_str());
    usleep(300);
    symlink(victim.c_str(), link.c_str());
    rename(link.c_str(), name.c_str());
    usleep(300);
  });
  // The name is the attacker's from the start: were it empty when the
  // first run writes, that run would make it root's own file, which in a
  // sticky folder the attacker could no longer replace.
  for (int waited = 0; waited < 5000; ++waited) {
    std::error_code none;
    if (fs::symlink_status(name, none).type() != fs::file_type::not_found) break;
    usleep(1000);
  }
  int refused = 0, victims = 0, tries = 0;
  // At least 200 tries, and on a busy machine more until the attacker's
  // swap has been met at least once.
  for (; tries < 200 || (refused == 0 && tries < 5000); ++tries) {
    const CommandRun got = runStashbox({"-o", name.string(), "get", victim, "secret"});
    refused += got.status != 0 ? 1 : 0;
    victims += victimChanged() ? 1 : 0;
  }
  EXPECT_EQ(victims, 0);
  EXPECT_GT(refused, 0);
  std::cout << "FIFO or link swap: " << refused << " of " << tries << " refused, " << victims
            << " victims\n";
}

// A temporary folder shared with another user, sticky as /tmp: that user
// renames what they can of the command's folders there, plants links in
// them, and keeps a folder of their own that looks like the command's,
// mark and all. Every run reads its own piped input, the victim stays as
// it was, and the other user's folder is never taken for a leftover.
TEST_F(SharedFolderTest, ATemporaryFolderSharedWithAnotherUserKeepsEachRunsOwn) {
  const std::string victim = victim_.string();
  const fs::path planted = shared_ / "stashbox-Evil01";
  const Attacker attacker([&] {
    mkdir(planted.c_str(), 0755);
    if (FILE* mark = std::fopen((planted / "mark").c_str(), "wx")) {
      std::fputs("stashbox private folder\n", mark);
      std::fclose(mark);
    }
    if (FILE* kept = std::fopen((planted / "new").c_str(), "wx")) std::fclose(kept);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(shared_, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("stashbox-", 0) != 0 || entry.path() == planted) continue;
      rename(entry.path().c_str(), (shared_ / "stolen").c_str());
      symlink(victim.c_str(), (entry.path() / "piped.sbx").c_str());
    }
  });
  for (int i = 0; i < 1000 && !fs::exists(planted / "new"); ++i) usleep(10000);
  ASSERT_TRUE(fs::exists(planted / "new")) << "the attacker never began";
  // Old enough to pass for a killed run's, but for its owner.
  const struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  for (const fs::path& path : {planted / "mark", planted}) {
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
  }
  const std::string input = readBytes(victim_);
  const char* before = getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", shared_.c_str(), 1);
  int wrong = 0, victims = 0;
  const int tries = 200;
  for (int i = 0; i < tries; ++i) {
    const CommandRun got = runStashbox({"load", "-"}, input);
    wrong += got.status != 0 || got.out != "[#secret: 7]\n" ? 1 : 0;
    victims += victimChanged() ? 1 : 0;
  }
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  std::cout << "a shared temporary folder: " << wrong << " of " << tries << " runs wrong, "
            << victims << " victims\n";
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(victims, 0);
  EXPECT_TRUE(fs::exists(planted / "new")) << "another user's folder was taken for a leftover";
  EXPECT_FALSE(fs::exists(shared_ / "stolen"));
}

// The FIFO looked at is the one written, whatever its name holds a moment
// later: a link to the victim put in its place after the check gets
// nothing.
TEST_F(SharedFolderTest, TheFifoCheckedIsTheFifoWritten) {
  const fs::path own = folder_.path() / "own";
  fs::create_directory(own);
  const fs::path fifo = own / "fifo", link = own / "link";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(victim_.c_str(), link.c_str()), 0);
  // The reader holds the FIFO open from before the check, as a pipeline's
  // reader does; what the command writes waits in the pipe.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  gSwap = {cli::CarefulStep::kNodeOpened, false, link.c_str(), fifo.c_str()};
  cli::CarefulCalls().step = SwapOnce;
  const CommandRun got = runStashbox({"-o", fifo.string(), "get", victim_.string(), "secret"});
  cli::RestoreCarefulCalls();
  char heard[16] = {};
  const ssize_t length = read(reader, heard, sizeof heard);
  close(reader);
  EXPECT_TRUE(gSwap.done);
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(std::string(heard, length > 0 ? length : 0), "7\n");
  EXPECT_FALSE(victimChanged());
}

// A name that holds no regular file is refused before the module runs,
// saying what it holds, for every subcommand that replaces a file.
TEST(NotAFileTest, EachWriterSaysWhatTheNameHolds) {
  const TempDir folder;
  const fs::path dir = folder.path() / "adir", fifo = folder.path() / "fifo";
  fs::create_directory(dir);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string name;
    const char* holds;
  } names[] = {
      {dir.string(), "a folder"}, {fifo.string(), "a FIFO"}, {"/dev/null", "a character device"}};
  const std::vector<std::vector<std::string>> writers = {{"save", "NAME", "1"},
                                                         {"set", "NAME", "a", "1"},
                                                         {"insert", "NAME", "1", "2"},
                                                         {"remove", "NAME", "a"}};
  for (const auto& n : names) {
    for (std::vector<std::string> args : writers) {
      for (std::string& arg : args) arg = arg == "NAME" ? n.name : arg;
      const CommandRun got = runStashbox(args);
      EXPECT_EQ(got.status, 1) << args[0] << " " << n.name;
      EXPECT_EQ(got.err,
                "stashbox: " + n.name + ": is " + n.holds + ", not a file that can be replaced\n")
          << args[0];
    }
  }
  EXPECT_EQ(cli_test::entriesBeside(folder.path()), 2);
}

// -o to a stream: written straight to it, with a refusal for a FIFO that
// nobody reads instead of a wait for ever.
TEST(OutputStreamTest, AFifoWithoutAReaderIsRefusedAfterAFewSeconds) {
  const TempDir folder;
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const CommandRun run = runStashbox({"-o", fifo.string(), "save", "-", kValid});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "stashbox: " + fifo.string() +
                         ": no program reads the FIFO; nothing was written after 5 seconds\n");
  EXPECT_EQ(cli_test::entriesBeside(folder.path()), 1);
}

TEST(OutputStreamTest, AFifoWithAReaderGetsTheOutput) {
  const TempDir folder;
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), kValid}).status, 0);
  const std::string read = run("sh -c 'sleep 1; cat " + fifo.string() + "' & " + STASHBOX_PROGRAM +
                               " -o " + fifo.string() + " get " + file.string() + " a; wait");
  EXPECT_EQ(read, "1\n");
}

TEST(OutputStreamTest, StandardOutputIntoAPipe) {
  const TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), kValid}).status, 0);
  const std::string out =
      run(std::string(STASHBOX_PROGRAM) + " -o /dev/stdout get " + file.string() + " b | cat");
  EXPECT_EQ(out, "2\n");
}

// SIGTERM or a hangup while the editor runs: the text stays, and the
// command says where.
TEST(EditSignalTest, TheTextIsKeptWhenTheCommandIsEnded) {
  const TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), kValid}).status, 0);
  const std::string err = run("EDITOR='sleep 3 #' " + std::string(STASHBOX_PROGRAM) + " edit " +
                              file.string() + " & sleep 0.5; kill -TERM $!; wait");
  const std::string marker = "the edited text is kept in ";
  const size_t at = err.find(marker);
  ASSERT_NE(at, std::string::npos) << "[" << err << "]";
  std::string kept = err.substr(at + marker.size());
  kept = kept.substr(0, kept.find('\n'));
  EXPECT_EQ(readBytes(kept), "[\n  #a: 1,\n  #b: 2\n]\n") << kept;
  fs::remove_all(fs::path(kept).parent_path());
}

// Without /proc (a chroot, a container) the module cannot be given the
// checked file: the write is refused, saying why, and the file stays.
TEST(NoProcTest, AWriteWithoutProcIsRefusedClearly) {
  if (!isRoot()) GTEST_SKIP() << "needs root, to hide /proc in a mount namespace";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer itself needs /proc";
#endif
  const TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), kValid}).status, 0);
  const fs::path module = fs::path(STASHBOX_PROGRAM).parent_path() / "stashbox.so";
  const std::string program = std::string(STASHBOX_PROGRAM) + " --module " + module.string();
  const std::string said = run("unshare -m sh -c 'mount -t tmpfs none /proc || exit 99; " +
                               program + " set " + file.string() + " a 5; echo $?; " + program +
                               " save " + (folder.path() / "n.sbx").string() + " 1; echo $?'");
  if (said.find("unshare:") == 0 || said == "99\n") GTEST_SKIP() << "no mount namespace: " << said;
  const std::string refusal =
      ": cannot write the file safely without /proc: the module is given the checked file as "
      "/proc/self/fd/N (mount /proc)\n";
  EXPECT_EQ(said, "stashbox: " + file.string() + refusal +
                      "1\nstashbox: " + (folder.path() / "n.sbx").string() + refusal + "1\n");
  EXPECT_EQ(runStashbox({"load", file.string()}).out, std::string(kValid) + "\n");
}

}  // namespace
#endif  // !_WIN32
