// Windows: the lock on the file itself that both builds take, so that a
// Linux command and a Windows one (under Wine) writing one file wait for
// each other, whichever folder name each reaches it by.
//
// It is one byte at kFileLockOffset, past the end of any file the module
// loads: a LockFileEx lock keeps other handles from the bytes it covers,
// and the module's own reads must still see the whole file. Wine turns it
// into the POSIX record lock that the Linux build's open-file-description
// lock on the same byte conflicts with.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/careful_write/system_failure.h"

namespace cli {

class LockedFile {
 public:
  enum class Outcome { kLocked, kBusy, kFailed };

  LockedFile() = default;
  ~LockedFile() { Release(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens the existing file and locks it, waiting until `deadline` for
  // another writer; kFailed with *failure (another program holding the file
  // open without sharing it, ...), whose operation the caller names.
  Outcome Lock(const std::string& path, std::chrono::steady_clock::time_point deadline,
               SystemFailure* failure);
  // Whether `path` still names the file that was locked: a writer that held
  // the lock before may have put a new file in its place.
  bool StillAt(const std::string& path) const;
  void Release();
  bool held() const { return handle_ != -1; }

 private:
  intptr_t handle_ = -1;  // a HANDLE
  bool locked_ = false;
};

// A reader's hold on a file: the shared lock of the same byte, on a handle
// kept open while the module reads the file by its name (read_lock.h).
class ReaderLock {
 public:
  // kNone: nothing to lock, as the name cannot be opened, holds no file on
  // a disk, or names a file this process holds a writer's lock of.
  enum class Outcome { kLocked, kNone, kBusy, kFailed };

  ReaderLock() = default;
  ~ReaderLock() { Release(); }
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;

  // Locks the file at `path`, waiting until `deadline` for a writer, or
  // trying once when `tryOnce`; a file that a writer put in the name's
  // place meanwhile is locked instead. kFailed with *failure, whose
  // operation the caller names.
  Outcome Lock(const std::string& path, bool tryOnce,
               std::chrono::steady_clock::time_point deadline, SystemFailure* failure);
  void Release();

 private:
  intptr_t handle_ = -1;  // a HANDLE
  bool locked_ = false;
};

// What this process holds of writers' locks, for its readers (read_lock.h):
// whether it holds the lock of the file open at `handle` (a HANDLE), and
// whether it holds any file's or folder's lock at all.
bool HoldsFileLockOf(intptr_t handle);
bool HoldsAnyWriteLock();
// Kept by FolderLock as it takes and lets go of a folder's lock.
void NoteFolderLock(bool held);

}  // namespace cli
