// The system calls of the careful write that can fail in ways a test cannot
// easily bring about (a sync, a reservation of space, the rename, the copy
// of an ACL or of extended attributes), called through one table so that a
// test can make any of them fail in-process. POSIX only.
#pragma once

#include <sys/types.h>

namespace cli {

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
};

// The table in use; a test may change its entries and must put them back.
CarefulWriteCalls& CarefulCalls();
// The table as the system has it.
const CarefulWriteCalls& SystemCarefulCalls();

}  // namespace cli
