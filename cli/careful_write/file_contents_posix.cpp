#include "cli/careful_write/file_contents_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "cli/careful_write/system_calls_posix.h"

namespace cli {
namespace {

// Where the group cannot be kept, the group's permissions are dropped, so
// that the members of this user's group read no file that was not theirs.
mode_t KeepOwner(int fd, const struct stat& old, const struct stat& now, bool* groupKept) {
  mode_t mode = old.st_mode & 07777;
  *groupKept = true;
  if (old.st_uid == now.st_uid && old.st_gid == now.st_gid) return mode;
  if (sys::fchown(fd, old.st_uid, old.st_gid) == 0) return mode;
  mode &= ~static_cast<mode_t>(S_ISUID);
  if (old.st_gid == now.st_gid || sys::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) {
    return mode;
  }
  *groupKept = false;
  return mode & ~static_cast<mode_t>(S_ISGID | S_IRWXG);
}

}  // namespace

bool KeepWhatTheFileCarries(int oldFile, int newFile, std::string* problem) {
  struct stat old, now;
  if (sys::fstat(oldFile, &old) != 0 || sys::fstat(newFile, &now) != 0) {
    *problem = "cannot prepare the new file: " + CauseText(errno);
    return false;
  }
  bool groupKept = true;
  if (sys::fchmod(newFile, KeepOwner(newFile, old, now, &groupKept)) != 0) {
    *problem = "cannot prepare the new file: " + CauseText(errno);
    return false;
  }
  // The ACL names the group's members; a file whose group changed keeps
  // only the mode.
  if (groupKept && CarefulCalls().copyAcl(oldFile, newFile) != 0) {
    *problem = "cannot keep the file's access control list: " + CauseText(errno);
    return false;
  }
  if (CarefulCalls().copyAttributes(oldFile, newFile) != 0) {
    *problem = "cannot keep the file's extended attributes: " + CauseText(errno);
    return false;
  }
  return true;
}

bool WriteOver(int from, int to, std::string* problem) {
  struct stat info;
  if (sys::fstat(from, &info) != 0) {
    *problem = "cannot read the new file: " + CauseText(errno);
    return false;
  }
  const off_t size = info.st_size;
  // Reserved before the first old byte is overwritten. A file system that
  // cannot reserve (EOPNOTSUPP) is written without.
  if (size > 0 && sys::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    *problem = CauseText(errno) + ": the file is as it was";
    return false;
  }
  char buffer[1 << 16];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = sys::pread(from, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *problem = "cannot read the new file: " + CauseText(errno);
      return false;
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          sys::pwrite(to, buffer + done, static_cast<size_t>(got - done), offset + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        *problem = "cannot write the file in place: " + CauseText(put < 0 ? errno : EIO) +
                   "; it may be part old, part new";
        return false;
      }
      done += put;
    }
    offset += got;
  }
  if (sys::ftruncate(to, offset) != 0 || sys::fsync(to) != 0) {
    *problem = "cannot write the file in place: " + CauseText(errno);
    return false;
  }
  return true;
}

}  // namespace cli
