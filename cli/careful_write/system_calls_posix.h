// The system calls of the careful write that can fail in ways a test cannot
// easily bring about (a sync, a reservation of space, the rename, the copy
// of an ACL or of extended attributes), called through one table so that a
// test can make any of them fail in-process; and the moments between a
// check and the step that relies on it, where a test can swap the name as
// an attacker would, at exactly that moment. POSIX only.
#pragma once

#include <sys/types.h>

namespace cli {

// Where the write stands when it calls `step`: what it has just checked,
// and what it does next.
enum class CarefulStep {
  kPartChecked,  // a part of the path looked at (lstat), before it is opened or read as a link
  kNameChecked,  // the file's name looked at, before the file is opened
  kFileOpened,   // the file opened, before it is compared with what was looked at
  kFolderLocked, // the folder's lock taken, before the file's own
  kFileLocked,   // every lock taken, before the name is checked to hold the locked file
  kNewFileMade,  // the new file saved and synced, before the name is checked again
  kReplacing,    // the name checked, before the rename
};

struct CarefulWriteCalls {
  int (*fsync)(int fd);
  int (*fallocate)(int fd, int mode, off_t offset, off_t length);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  // Copies the ACL (or the mode) of one open file to another: 0, or -1
  // with errno.
  int (*copyAcl)(int from, int to);
  // Copies the extended attributes this process may set: 0, or -1 with
  // errno.
  int (*copyAttributes)(int from, int to);
  // Nothing, but where a test steps in.
  void (*step)(CarefulStep step);
};

// The table in use; a test may change its entries and must put them back.
CarefulWriteCalls& CarefulCalls();
// The table as the system has it.
const CarefulWriteCalls& SystemCarefulCalls();

}  // namespace cli
