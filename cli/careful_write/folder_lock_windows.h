// Windows: one writer at a time in a folder. Windows (and Wine) cannot
// lock a folder, so the lock is a LockFileEx on the whole of a fixed-name
// file in it (.stashbox.lock), which stays there, empty, for the next
// writer. Wine makes it the POSIX record lock that the Linux build also
// takes on that file (write_locks_posix.h), so the two builds exclude each other
// for a name that holds no file yet; the file itself has a lock of its own
// (locked_file_windows.h). The lock goes with the process, so a killed
// writer never leaves it held.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/careful_write/system_failure.h"

namespace cli {

class FolderLock {
 public:
  enum class Outcome { kLocked, kBusy, kFailed };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks the folder ("" is the working folder), waiting up to `wait` for
  // another writer; kFailed when it cannot be locked at all, with *refusal
  // where its lock file is not one the command may take, else *failure.
  Outcome Lock(const std::string& folder, std::chrono::milliseconds wait, std::string* refusal,
               SystemFailure* failure);

 private:
  intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE
  bool locked_ = false;
};

}  // namespace cli
