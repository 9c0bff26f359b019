// One writer at a time in a folder: the whole read-change-write of a file
// runs under an operating-system lock that a second writer waits for.
//
// The lock is on the folder, not on the file: the file is replaced by a
// rename, so a lock on the old file would guard a name that no longer holds
// it, and a lock file beside it would need a longer name than a file of 255
// bytes leaves room for. On Linux the folder's own descriptor carries a
// flock, which leaves nothing behind; Windows cannot lock a folder, so there
// a fixed-name file in the folder (.stashbox.lock) carries a LockFileEx.
// The lock goes with the process, so a killed writer never leaves it held.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include "cli/client_names.h"

namespace cli {

class FolderLock {
 public:
  enum class Outcome { kLocked, kBusy, kFailed };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks the folder ("" is the working folder), waiting up to `wait` for
  // another writer; kFailed with *problem when it cannot be locked at all.
  Outcome Lock(const std::string& folder, std::chrono::milliseconds wait, std::string* problem);

 private:
  intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE
};

}  // namespace cli
