#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "cli/careful_write/private_write_names.h"
#include "tests/cli/held_file.h"

struct HeldFile::Handle {
  int fd = -1;
};

HeldFile::HeldFile() : handle_(std::make_unique<Handle>()) {}

HeldFile::~HeldFile() {
  if (handle_->fd >= 0) close(handle_->fd);  // the lock goes with the descriptor
}

bool HeldFile::Lock(const std::string& path, std::string* problem) {
  handle_->fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (handle_->fd < 0) {
    *problem = "cannot open " + path + ": " + strerror(errno);
    return false;
  }
  // The lock of the Linux command's writers: an open-file-description lock,
  // which Wine's server meets with the record lock it takes for a Windows
  // program's LockFileEx of the same byte.
  struct flock range = {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = cli::kFileLockOffset;
  range.l_len = 1;
  if (fcntl(handle_->fd, F_OFD_SETLK, &range) != 0) {
    *problem = "cannot lock " + path + ": " + strerror(errno);
    return false;
  }
  return true;
}

bool HeldFile::Write(const std::string& bytes, std::string* problem) {
  if (pwrite(handle_->fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
      ftruncate(handle_->fd, static_cast<off_t>(bytes.size())) != 0) {
    *problem = std::string("cannot write: ") + strerror(errno);
    return false;
  }
  return true;
}
