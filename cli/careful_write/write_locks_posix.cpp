/*
 * Takes locks on byte ranges and folders by polling until a deadline, finds a name for whoever
 * holds a lock, and counts the write locks that this process has noted. The range locks belong to
 * the open file, not to the process: two separate opens conflict even within one process, and
 * closing an unrelated descriptor of the same file releases nothing. The notes share one list
 * without a mutex, so they must not change on two threads at once.
 */
#include "cli/careful_write/write_locks_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "cli/careful_write/system_calls_posix.h"

namespace cli {
namespace {

constexpr std::chrono::milliseconds kPollInterval(20);

// Starting from zeros matters: the F_OFD_ commands reject a range whose l_pid is not 0. A length
// of 0 reaches to the end of the file however far it grows, so (0, 0) covers it whole.
struct flock RangeOf(short type, long long offset, long long length) {
  struct flock range = {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(offset);
  range.l_len = static_cast<off_t>(length);
  return range;
}

// The process a line of /proc/locks names for the file, or 0.
long HolderFromProcLocks(const struct stat& info) {
  std::ifstream locks("/proc/locks");
  // Builds the id as /proc/locks prints it, the device in hexadecimal with at least two digits and
  // the inode in decimal: device 8:1 with inode 1234 gives "08:01:1234". The width lasts for one
  // output only, so it is set twice. The spaces around the id in the search keep inode 123 from
  // matching 1234.
  std::ostringstream id;
  id << std::hex;
  id.width(2);
  id.fill('0');
  id << major(info.st_dev) << ':';
  id.width(2);
  id << minor(info.st_dev) << ':' << std::dec << info.st_ino;
  for (std::string line; std::getline(locks, line);) {
    if (line.find(" " + id.str() + " ") == std::string::npos) continue;
    if (line.find("->") != std::string::npos) continue;  // a waiter, not a holder
    std::istringstream fields(line);
    std::string number, kind, advisory, mode;
    long pid = 0;
    // A line such as "1: POSIX ADVISORY WRITE 4321 08:01:1234 0 EOF" yields 4321. A pid of -1 does
    // not count, and the search goes on.
    fields >> number >> kind >> advisory >> mode >> pid;
    if (pid > 0) return pid;
  }
  return 0;
}

// The process that holds an open-file lock of the file, which /proc/locks
// names as -1: the one whose descriptor shows the lock in its fdinfo. Only
// processes this user may look into are seen.
long HolderFromDescriptors(const struct stat& info) {
  std::ostringstream id;
  id << std::hex;
  id.width(2);
  id.fill('0');
  id << major(info.st_dev) << ':';
  id.width(2);
  id << minor(info.st_dev) << ':' << std::dec << info.st_ino;
  const std::string wanted = " " + id.str() + " ";
  std::error_code failed;
  for (const auto& process : std::filesystem::directory_iterator("/proc", failed)) {
    const std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // This process is skipped, so it is never named as the one in its own way.
    if (std::stol(pid) == static_cast<long>(getpid())) continue;
    std::error_code unreadable;
    for (const auto& fd :
         std::filesystem::directory_iterator(process.path() / "fdinfo", unreadable)) {
      std::ifstream text(fd.path());
      for (std::string line; std::getline(text, line);) {
        if (line.rfind("lock:", 0) == 0 && line.find(wanted) != std::string::npos) {
          return std::stol(pid);
        }
      }
    }
  }
  return 0;
}

// Empty when the process has ended meanwhile or its name cannot be read.
std::string ProcessName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

// Tries at least once, even when the deadline has passed, and sets *error only for kFailed. With a
// deadline 50 ms away it tries at about 0, 20, 40 and 60 ms and then reports kBusy. A write lock
// needs a descriptor open for writing.
LockOutcome LockRange(int fd, long long offset, long long length, bool forWriting,
                      LockDeadline deadline, int* error) {
  for (;;) {
    struct flock range = RangeOf(forWriting ? F_WRLCK : F_RDLCK, offset, length);
    if (sys::fcntl(fd, F_OFD_SETLK, &range) == 0) return LockOutcome::kLocked;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      *error = errno;
      return LockOutcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::kBusy;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// A single try; false can mean a conflicting lock or any other failure, and errno tells which.
bool TryLockRange(int fd, long long offset, long long length, bool exclusive) {
  struct flock range = RangeOf(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  return sys::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// flock is used because an fcntl write lock needs a descriptor open for writing, which a folder
// cannot have. LOCK_NB keeps the call from blocking past the deadline.
LockOutcome LockFolder(int folder, LockDeadline deadline, int* error) {
  for (;;) {
    if (sys::flock(folder, LOCK_EX | LOCK_NB) == 0) return LockOutcome::kLocked;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      *error = errno;
      return LockOutcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::kBusy;
    std::this_thread::sleep_for(kPollInterval);
  }
}

LockHolding HolderOf(int fd, long long offset, long long length) {
  LockHolding holding;
  holding.who = LockHolder(fd);
  // Asking for a write lock makes any other lock a conflict. The kernel then overwrites the probe
  // with the lock in the way, or with F_UNLCK when there is none, so `reading` is true only when a
  // read lock blocks.
  struct flock probe = RangeOf(F_WRLCK, offset, length);
  if (sys::fcntl(fd, F_OFD_GETLK, &probe) == 0) holding.reading = probe.l_type == F_RDLCK;
  return holding;
}

namespace {

// A lock may be counted before its file is known, so `locks` can exceed the number of files.
struct Noted {
  int locks = 0;
  std::vector<std::pair<dev_t, ino_t>> files;
};
Noted& NotedLocks() {
  static Noted noted;
  return noted;
}

}  // namespace

void WriteLockNote::Note() {
  if (noted_) return;
  noted_ = true;
  ++NotedLocks().locks;
}

void WriteLockNote::Note(const struct stat& file) {
  Note();
  // Inode 0 stands for no file noted yet. A plain Note() can therefore be completed with its file
  // later without being counted twice, while a second file is ignored.
  if (inode_ != 0) return;
  device_ = file.st_dev;
  inode_ = file.st_ino;
  NotedLocks().files.emplace_back(device_, inode_);
}

void WriteLockNote::Clear() {
  if (!noted_) return;
  Noted& noted = NotedLocks();
  --noted.locks;
  if (inode_ != 0) {
    const auto found =
        std::find(noted.files.begin(), noted.files.end(), std::make_pair(device_, inode_));
    // Erases one entry only, so the file still counts as locked while another note names it.
    if (found != noted.files.end()) noted.files.erase(found);
  }
  noted_ = false;
  device_ = 0;
  inode_ = 0;
}

bool HoldsWriteLock(dev_t device, ino_t inode) {
  const Noted& noted = NotedLocks();
  return std::find(noted.files.begin(), noted.files.end(), std::make_pair(device, inode)) !=
         noted.files.end();
}

bool HoldsAnyWriteLock() { return NotedLocks().locks > 0; }

// Goes from the cheapest source to the widest: the kernel's answer, then /proc/locks, then every
// process's descriptors. Process 4321 named "vim" gives "process 4321 (vim)"; without a readable
// name the brackets are left out.
std::string LockHolder(int fd) {
  long pid = 0;
  struct flock probe = RangeOf(F_WRLCK, 0, 0);
  // A classic lock (a Windows program's under Wine) tells its process.
  if (sys::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0) {
    pid = probe.l_pid;
  }
  struct stat info;
  if (pid == 0 && sys::fstat(fd, &info) == 0) pid = HolderFromProcLocks(info);
  if (pid <= 0 && sys::fstat(fd, &info) == 0) pid = HolderFromDescriptors(info);
  if (pid <= 0) return "another process";
  const std::string name = ProcessName(pid);
  if (name == "stashbox") return "another stashbox (process " + std::to_string(pid) + ")";
  return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace cli
