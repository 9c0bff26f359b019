/*
 * Takes the exclusive flock on a folder by trying again at a fixed interval until a deadline. The
 * open descriptor goes into handle_ before the first try, so the destructor closes it whatever
 * Lock returned.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "cli/careful_write/file_lock.h"

namespace cli {
namespace {

constexpr std::chrono::milliseconds kPollInterval(20);

}  // namespace

FolderLock::~FolderLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));  // closing releases the flock
}

FolderLock::Outcome FolderLock::Lock(const std::string& folder, std::chrono::milliseconds wait,
                                     std::string* problem) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *problem = std::strerror(errno);
    return Outcome::kFailed;
  }
  handle_ = fd;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Tried before the clock is read, so a wait of zero still gets one attempt.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Outcome::kLocked;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      *problem = std::strerror(errno);
      return Outcome::kFailed;
    }
    // With a wait of 50 ms the tries fall at about 0, 20, 40 and 60 ms, so kBusy can come up to
    // one interval late.
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::kBusy;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace cli
