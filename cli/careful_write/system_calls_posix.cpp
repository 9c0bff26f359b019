/*
 * Fills the function table through which the careful write reaches the system, so that one entry
 * can be swapped while the others stay real. Thin wrappers give each call a fixed signature, and
 * the two copying functions turn the callback errors of libacl and libattr into the 0, or -1 with
 * errno, that the other calls give. A constant table keeps the real functions; callers go through
 * a changeable copy, shared by the whole process, where a swapped entry stays until it is put
 * back.
 */
#include "cli/careful_write/system_calls_posix.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace cli {
namespace {

// The extended attributes a new file takes from the old one: the user's
// own (user.*) always; the system's (security.*, trusted.*) where this
// process may set them, which is as root. ACLs (system.*) come with
// copyAcl.
int KeepAttribute(const char* name, struct error_context*) {
  if (std::strncmp(name, "user.", 5) == 0) return 1;
  // As root "security.capability" gives 1, for another user 0; "system.posix_acl_access" gives 0
  // for both.
  const bool privileged =
      std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
  return privileged && geteuid() == 0 ? 1 : 0;
}

// libattr and libacl report through an error context; the first error's
// errno is what the caller gets.
struct FirstError {
  // Must stay the first member: NoteError is handed a pointer to it and casts that back to the
  // whole FirstError.
  struct error_context context;
  int error = 0;
};

void NoteError(struct error_context* context, const char*, ...) {
  FirstError* first = reinterpret_cast<FirstError*>(context);
  // Never stores 0, so a nonzero error always means that something was reported, even when errno
  // was clear.
  if (first->error == 0) first->error = errno != 0 ? errno : EIO;
}

// Hands the name back unallocated, which is why NoFree has nothing to release.
const char* NoQuote(struct error_context*, const char* name) { return name; }
void NoFree(struct error_context*, const char*) {}

int CopyAcl(int from, int to) {
  FirstError first{{NoteError, NoQuote, NoFree}};
  if (perm_copy_fd("", from, "", to, &first.context) == 0 && first.error == 0) return 0;
  // Set last, because the library's own later calls may have changed errno since the first error.
  errno = first.error != 0 ? first.error : EIO;
  return -1;
}

int CopyAttributes(int from, int to) {
  FirstError first{{NoteError, NoQuote, NoFree}};
  if (attr_copy_fd("", from, "", to, KeepAttribute, &first.context) == 0 && first.error == 0) {
    return 0;
  }
  // A file system that keeps no extended attributes has none to copy.
  if (first.error == ENOTSUP) return 0;
  errno = first.error != 0 ? first.error : EIO;
  return -1;
}

// The C library's open takes its mode as a variadic argument, so a wrapper with a fixed signature
// stands in the table; mode counts only when the flags can create a file.
int Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int Openat(int folder, const char* name, int flags, mode_t mode) {
  return ::openat(folder, name, flags, mode);
}
int Fstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int Fstatat(int folder, const char* name, struct stat* info, int flags) {
  return ::fstatat(folder, name, info, flags);
}
int Faccessat(int folder, const char* name, int mode, int flags) {
  return ::faccessat(folder, name, mode, flags);
}
ssize_t Readlinkat(int folder, const char* name, char* buffer, size_t size) {
  return ::readlinkat(folder, name, buffer, size);
}
int Mkdirat(int folder, const char* name, mode_t mode) { return ::mkdirat(folder, name, mode); }
int Unlinkat(int folder, const char* name, int flags) { return ::unlinkat(folder, name, flags); }
int Renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  return ::renameat(fromFolder, from, toFolder, to);
}
int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return ::linkat(fromFolder, from, toFolder, to, flags);
}
int Flock(int fd, int operation) { return ::flock(fd, operation); }
// The argument is a lock's address for the listed commands and a small integer packed into a
// pointer for others: (void*)1 arrives as 1. Another command that takes an address needs its own
// case, since the default narrows it to int.
int Fcntl(int fd, int command, void* arg) {
  switch (command) {
    case F_GETLK:
    case F_SETLK:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
      return ::fcntl(fd, command, static_cast<struct flock*>(arg));
    default:
      return ::fcntl(fd, command, static_cast<int>(reinterpret_cast<long>(arg)));
  }
}
int Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int Fallocate(int fd, int mode, off_t offset, off_t length) {
  return ::fallocate(fd, mode, offset, length);
}
ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}
ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  return ::pwrite(fd, buffer, size, offset);
}
ssize_t Write(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
int Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int Fsync(int fd) { return ::fsync(fd); }

// Fails on a file system without such flags; WriteRefusingAttribute then names no attribute.
int GetFileFlags(int fd, int* flags) { return ::ioctl(fd, FS_IOC_GETFLAGS, flags); }

// Lets callers announce a step without testing for a null entry.
void NoStep(CarefulStep) {}

// Filled by position, so the order must match the struct's fields. Flock, CopyAcl and
// CopyAttributes share one signature, and the compiler would not notice them swapped.
const CarefulWriteCalls kSystem = {
    Open,     Openat, Fstat,     Fstatat, Faccessat, Readlinkat,     Mkdirat,      Unlinkat,
    Renameat, Linkat, Flock,     Fcntl,   Fchmod,    Fchown,         Fallocate,    Pread,
    Pwrite,   Write,  Ftruncate, Fsync,   CopyAcl,   CopyAttributes, GetFileFlags, NoStep};
CarefulWriteCalls gCalls = kSystem;

}  // namespace

CarefulWriteCalls& CarefulCalls() { return gCalls; }
const CarefulWriteCalls& SystemCarefulCalls() { return kSystem; }
// Assigns the whole table in place, so references from CarefulCalls stay valid and see the real
// functions again.
void RestoreCarefulCalls() { gCalls = kSystem; }

}  // namespace cli
