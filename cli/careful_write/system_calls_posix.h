// Every system call that the careful write makes on a file or a folder,
// called through one table so that a test can make any of them fail
// in-process; and the moments between a check and the step that relies on
// it, where a test can swap the name as an attacker would, at exactly that
// moment. POSIX only.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "cli/careful_write/system_failure.h"

namespace cli {

// Where the write stands when it calls `step`: what it has just checked,
// and what it does next.
enum class CarefulStep {
  kPartChecked,   // a part of the path looked at (lstat), before it is opened or read as a link
  kNameChecked,   // the file's name looked at, before the file is opened
  kFileOpened,    // the file opened, before it is compared with what was looked at
  kFolderLocked,  // the folder's lock taken, before the file's own
  kFileLocked,    // every lock taken, before the name is checked to hold the locked file
  kNewFileMade,   // the new file saved and synced, before the name is checked again
  kReplacing,     // the name checked, before the rename
  kNodeOpened,  // the node -o names looked at through its descriptor, before it is opened to write
};

struct CarefulWriteCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int folder, const char* name, int flags, mode_t mode);
  int (*fstat)(int fd, struct stat* info);
  int (*fstatat)(int folder, const char* name, struct stat* info, int flags);
  int (*faccessat)(int folder, const char* name, int mode, int flags);
  ssize_t (*readlinkat)(int folder, const char* name, char* buffer, size_t size);
  int (*mkdirat)(int folder, const char* name, mode_t mode);
  int (*unlinkat)(int folder, const char* name, int flags);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*flock)(int fd, int operation);
  // fcntl with a struct flock* (the locks) or an int (the others) as arg.
  int (*fcntl)(int fd, int command, void* arg);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fallocate)(int fd, int mode, off_t offset, off_t length);
  ssize_t (*pread)(int fd, void* buffer, size_t size, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t size, off_t offset);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  // Copies the ACL (or the mode) of one open file to another: 0, or -1
  // with errno.
  int (*copyAcl)(int from, int to);
  // Copies the extended attributes this process may set: 0, or -1 with
  // errno.
  int (*copyAttributes)(int from, int to);
  // The file's attributes as chattr sets them (ioctl FS_IOC_GETFLAGS).
  int (*getFileFlags)(int fd, int* flags);
  // Nothing, but where a test steps in.
  void (*step)(CarefulStep step);
};

// The table in use; a test may change its entries and must put them back.
CarefulWriteCalls& CarefulCalls();
// The table as the system has it.
const CarefulWriteCalls& SystemCarefulCalls();
// Puts every entry back as the system has it.
void RestoreCarefulCalls();

// The careful write's files call these, never the system directly.
namespace sys {
inline int open(const char* path, int flags, mode_t mode = 0) {
  return CarefulCalls().open(path, flags, mode);
}
inline int openat(int folder, const char* name, int flags, mode_t mode = 0) {
  return CarefulCalls().openat(folder, name, flags, mode);
}
inline int fstat(int fd, struct stat* info) { return CarefulCalls().fstat(fd, info); }
inline int fstatat(int folder, const char* name, struct stat* info, int flags) {
  return CarefulCalls().fstatat(folder, name, info, flags);
}
inline int faccessat(int folder, const char* name, int mode, int flags) {
  return CarefulCalls().faccessat(folder, name, mode, flags);
}
inline ssize_t readlinkat(int folder, const char* name, char* buffer, size_t size) {
  return CarefulCalls().readlinkat(folder, name, buffer, size);
}
inline int mkdirat(int folder, const char* name, mode_t mode) {
  return CarefulCalls().mkdirat(folder, name, mode);
}
inline int unlinkat(int folder, const char* name, int flags) {
  return CarefulCalls().unlinkat(folder, name, flags);
}
inline int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  return CarefulCalls().renameat(fromFolder, from, toFolder, to);
}
inline int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return CarefulCalls().linkat(fromFolder, from, toFolder, to, flags);
}
inline int flock(int fd, int operation) { return CarefulCalls().flock(fd, operation); }
inline int fcntl(int fd, int command, void* arg) { return CarefulCalls().fcntl(fd, command, arg); }
inline int fcntl(int fd, int command, long arg) {
  return CarefulCalls().fcntl(fd, command, reinterpret_cast<void*>(arg));
}
inline int fchmod(int fd, mode_t mode) { return CarefulCalls().fchmod(fd, mode); }
inline int fchown(int fd, uid_t owner, gid_t group) {
  return CarefulCalls().fchown(fd, owner, group);
}
inline int fallocate(int fd, int mode, off_t offset, off_t length) {
  return CarefulCalls().fallocate(fd, mode, offset, length);
}
inline ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  return CarefulCalls().pread(fd, buffer, size, offset);
}
inline ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  return CarefulCalls().pwrite(fd, buffer, size, offset);
}
inline ssize_t write(int fd, const void* buffer, size_t size) {
  return CarefulCalls().write(fd, buffer, size);
}
inline int ftruncate(int fd, off_t length) { return CarefulCalls().ftruncate(fd, length); }
inline int fsync(int fd) { return CarefulCalls().fsync(fd); }
inline int getFileFlags(int fd, int* flags) { return CarefulCalls().getFileFlags(fd, flags); }
}  // namespace sys

}  // namespace cli
