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

namespace cli {

class LockedFile {
 public:
  enum class Outcome { kLocked, kBusy, kFailed };

  LockedFile() = default;
  ~LockedFile() { Release(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens the existing file and locks it, waiting until `deadline` for
  // another writer; kFailed with *problem (another program holding the file
  // open without sharing it, a read-only attribute ...).
  Outcome Lock(const std::string& path, std::chrono::steady_clock::time_point deadline,
               std::string* problem);
  // Whether `path` still names the file that was locked: a writer that held
  // the lock before may have put a new file in its place.
  bool StillAt(const std::string& path) const;
  void Release();
  bool held() const { return handle_ != -1; }

 private:
  intptr_t handle_ = -1;  // a HANDLE
};

}  // namespace cli
