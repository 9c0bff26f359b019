// The locks a write holds on POSIX systems, all taken without blocking and
// tried again until a deadline (cli/careful_write/folder_lock_windows.h tells why
// there are several): an OFD lock of one byte past the end of the file
// itself, which the Windows build's LockFileEx of the same byte meets under
// Wine; flock on the folder, which older versions take; and, where the
// Windows build has left its lock file in the folder, the lock it takes on
// that file. OFD locks, unlike classic fcntl locks, stay held when the
// module opens and closes the same file in this process.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <string>

#include "cli/careful_write/unique_fd_posix.h"

namespace cli {

enum class LockOutcome { kLocked, kBusy, kFailed };

using LockDeadline = std::chrono::steady_clock::time_point;

// An exclusive OFD lock of [offset, offset + length) (length 0: to the end
// of all offsets). A descriptor open only for reading takes a shared lock.
// kFailed with *error, the system's errno.
LockOutcome LockRange(int fd, long long offset, long long length, bool forWriting,
                      LockDeadline deadline, int* error);
// Whether the range can be locked now (then it is, until fd closes):
// exclusively, or shared.
bool TryLockRange(int fd, long long offset, long long length, bool exclusive = true);
// flock on a descriptor of the folder opened for reading.
LockOutcome LockFolder(int folder, LockDeadline deadline, int* error);

// Who holds a lock of the file or folder, where the system tells:
// "another stashbox (process 1234)", "process 1234 (name)", or
// "another process".
std::string LockHolder(int fd);

// Who holds a lock that meets one of [offset, offset + length) of the
// file, and whether it is a reader's (shared) or a writer's.
struct LockHolding {
  std::string who;  // as LockHolder says
  bool reading = false;
};
LockHolding HolderOf(int fd, long long offset, long long length);

// The files this process holds writers' locks on, so that a read of one
// in the same process (whose own lock would meet them) reads under them,
// and a read of another never waits while they are held.
class WriteLockNote {
 public:
  WriteLockNote() = default;
  ~WriteLockNote() { Clear(); }
  WriteLockNote(const WriteLockNote&) = delete;
  WriteLockNote& operator=(const WriteLockNote&) = delete;

  // Some lock is held (a folder's); with a file, that file's too.
  void Note();
  void Note(const struct stat& file);
  void Clear();

 private:
  bool noted_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};
bool HoldsWriteLock(dev_t device, ino_t inode);
bool HoldsAnyWriteLock();
}  // namespace cli
