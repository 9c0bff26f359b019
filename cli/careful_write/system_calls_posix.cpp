#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>

#include "cli/careful_write/system_calls_posix.h"

namespace cli {
namespace {

// The extended attributes a new file takes from the old one: the user's
// own (user.*) always; the system's (security.*, trusted.*) where this
// process may set them, which is as root. ACLs (system.*) come with
// copyAcl.
int KeepAttribute(const char* name, struct error_context*) {
  if (std::strncmp(name, "user.", 5) == 0) return 1;
  const bool privileged =
      std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
  return privileged && geteuid() == 0 ? 1 : 0;
}

// libattr and libacl report through an error context; the first error's
// errno is what the caller gets.
struct FirstError {
  struct error_context context;
  int error = 0;
};

void NoteError(struct error_context* context, const char*, ...) {
  FirstError* first = reinterpret_cast<FirstError*>(context);
  if (first->error == 0) first->error = errno != 0 ? errno : EIO;
}

const char* NoQuote(struct error_context*, const char* name) { return name; }
void NoFree(struct error_context*, const char*) {}

int CopyAcl(int from, int to) {
  FirstError first{{NoteError, NoQuote, NoFree}};
  if (perm_copy_fd("", from, "", to, &first.context) == 0 && first.error == 0) return 0;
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

int Fallocate(int fd, int mode, off_t offset, off_t length) {
  return fallocate(fd, mode, offset, length);
}

int Renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  return renameat(fromFolder, from, toFolder, to);
}

void NoStep(CarefulStep) {}

const CarefulWriteCalls kSystem = {fsync, Fallocate, Renameat, CopyAcl, CopyAttributes, NoStep};
CarefulWriteCalls gCalls = kSystem;

}  // namespace

CarefulWriteCalls& CarefulCalls() { return gCalls; }
const CarefulWriteCalls& SystemCarefulCalls() { return kSystem; }

}  // namespace cli
