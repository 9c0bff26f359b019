#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/careful_write/write_locks_posix.h"
#include "cli/careful_write/system_calls_posix.h"

namespace cli {
namespace {

constexpr std::chrono::milliseconds kPollInterval(20);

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
    fields >> number >> kind >> advisory >> mode >> pid;
    if (pid > 0) return pid;
  }
  return 0;
}

std::string ProcessName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

LockOutcome LockRange(int fd, long long offset, long long length, bool forWriting,
                      LockDeadline deadline, std::string* problem) {
  for (;;) {
    struct flock range = RangeOf(forWriting ? F_WRLCK : F_RDLCK, offset, length);
    if (sys::fcntl(fd, F_OFD_SETLK, &range) == 0) return LockOutcome::kLocked;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      *problem = CauseText(errno);
      return LockOutcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::kBusy;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TryLockRange(int fd, long long offset, long long length) {
  struct flock range = RangeOf(F_WRLCK, offset, length);
  return sys::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

LockOutcome LockFolder(int folder, LockDeadline deadline, std::string* problem) {
  for (;;) {
    if (sys::flock(folder, LOCK_EX | LOCK_NB) == 0) return LockOutcome::kLocked;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      *problem = CauseText(errno);
      return LockOutcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::kBusy;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string LockHolder(int fd) {
  long pid = 0;
  struct flock probe = RangeOf(F_WRLCK, 0, 0);
  // A classic lock (a Windows program's under Wine) tells its process.
  if (sys::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0) {
    pid = probe.l_pid;
  }
  struct stat info;
  if (pid == 0 && sys::fstat(fd, &info) == 0) pid = HolderFromProcLocks(info);
  if (pid <= 0) return "another process";
  const std::string name = ProcessName(pid);
  if (name == "stashbox") return "another stashbox (process " + std::to_string(pid) + ")";
  return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace cli
