#include "cli/careful_write/file_contents_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// How far a copy went when it failed.
struct Copied {
  bool reading = false;  // the read of the new file failed
  bool wrote = false;    // some bytes reached the file
};

// Copies the bytes [begin, end) of one file to the same place in another:
// 0, or the errno of the step that failed.
int CopyRange(int from, int to, off_t begin, off_t end, Copied* copied) {
  char buffer[1 << 16];
  for (off_t offset = begin; offset < end;) {
    const auto want = static_cast<size_t>(std::min<off_t>(sizeof buffer, end - offset));
    const ssize_t got = sys::pread(from, buffer, want, offset);
    if (got < 0 && errno == EINTR) continue;
    // The new file is this write's own: one shorter than it was is broken.
    if (got <= 0) {
      copied->reading = true;
      return got < 0 ? errno : EIO;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          sys::pwrite(to, buffer + done, static_cast<size_t>(got - done), offset + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? errno : EIO;
      copied->wrote = true;
      done += put;
    }
    offset += got;
  }
  return 0;
}

SystemFailure CopyFailed(int error, const Copied& copied, Left left) {
  return StepFailed(error, copied.reading ? "read the new file" : "write the file in place", {},
                    left);
}

}  // namespace

bool KeepWhatTheFileCarries(int oldFile, int newFile, SystemFailure* failure) {
  struct stat old, now;
  if (sys::fstat(oldFile, &old) != 0 || sys::fstat(newFile, &now) != 0) {
    *failure = StepFailed(errno, "prepare the new file");
    return false;
  }
  bool groupKept = true;
  if (sys::fchmod(newFile, KeepOwner(newFile, old, now, &groupKept)) != 0) {
    *failure = StepFailed(errno, "prepare the new file");
    return false;
  }
  // The ACL names the group's members; a file whose group changed keeps
  // only the mode.
  if (groupKept && CarefulCalls().copyAcl(oldFile, newFile) != 0) {
    *failure = StepFailed(errno, "keep the file's access control list");
    return false;
  }
  if (CarefulCalls().copyAttributes(oldFile, newFile) != 0) {
    *failure = StepFailed(errno, "keep the file's extended attributes");
    return false;
  }
  return true;
}

bool WriteOver(int from, int to, SystemFailure* failure) {
  struct stat fresh, old;
  if (sys::fstat(from, &fresh) != 0) {
    *failure = StepFailed(errno, "read the new file", {}, Left::kAsItWas);
    return false;
  }
  if (sys::fstat(to, &old) != 0) {
    *failure = StepFailed(errno, "look at the file", {}, Left::kAsItWas);
    return false;
  }
  const off_t size = fresh.st_size, oldSize = old.st_size;
  // Reserved before the first old byte is overwritten. A file system that
  // cannot reserve (EOPNOTSUPP) is written without.
  if (size > 0 && sys::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    *failure = StepFailed(errno, "write the file in place", {}, Left::kAsItWas);
    return false;
  }
  Copied copied;
  if (size > oldSize) {
    // The bytes past the old end first: where nothing could be reserved, a
    // full disk stops the write here, and the file is cut back to its old
    // end.
    if (const int error = CopyRange(from, to, oldSize, size, &copied); error != 0) {
      const bool cutBack = sys::ftruncate(to, oldSize) == 0;
      *failure = CopyFailed(error, copied, cutBack ? Left::kAsItWas : Left::kPartNew);
      return false;
    }
  } else if (size < oldSize && sys::ftruncate(to, size) != 0) {
    // Cut before any old byte is overwritten, so that a cut that fails
    // leaves the old value whole.
    *failure = StepFailed(errno, "write the file in place", {}, Left::kAsItWas);
    return false;
  }
  copied = {};
  if (const int error = CopyRange(from, to, 0, std::min(size, oldSize), &copied); error != 0) {
    // Nothing overwritten yet: the old value is whole where the file still
    // has (or can be cut back to) its old length.
    const bool whole =
        !copied.wrote && (size == oldSize || (size > oldSize && sys::ftruncate(to, oldSize) == 0));
    *failure = CopyFailed(error, copied, whole ? Left::kAsItWas : Left::kPartNew);
    return false;
  }
  if (sys::fsync(to) != 0) {
    *failure = StepFailed(errno, "sync the file written in place", {}, Left::kPartNew);
    return false;
  }
  return true;
}

}  // namespace cli
