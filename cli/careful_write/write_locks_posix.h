// The locks a write holds on POSIX systems, all taken without blocking and
// tried again until a deadline (cli/careful_write/folder_lock_windows.h tells why
// there are several): an OFD lock of one byte past the end of the file
// itself, which the Windows build's LockFileEx of the same byte meets under
// Wine; flock on the folder, which older versions take; and, where the
// Windows build has left its lock file in the folder, the lock it takes on
// that file. OFD locks, unlike classic fcntl locks, stay held when the
// module opens and closes the same file in this process.
#pragma once

#include <chrono>
#include <string>

#include "cli/careful_write/unique_fd_posix.h"

namespace cli {

enum class LockOutcome { kLocked, kBusy, kFailed };

using LockDeadline = std::chrono::steady_clock::time_point;

// An exclusive OFD lock of [offset, offset + length) (length 0: to the end
// of all offsets). A descriptor open only for reading takes a shared lock.
LockOutcome LockRange(int fd, long long offset, long long length, bool forWriting,
                      LockDeadline deadline, std::string* problem);
// Whether the range can be locked now (then it is, until fd closes).
bool TryLockRange(int fd, long long offset, long long length);
// flock on a descriptor of the folder opened for reading.
LockOutcome LockFolder(int folder, LockDeadline deadline, std::string* problem);

// Who holds a lock of the file or folder, where the system tells:
// "another stashbox (process 1234)", "process 1234 (name)", or
// "another process".
std::string LockHolder(int fd);

}  // namespace cli
