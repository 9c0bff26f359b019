#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "cli/careful_write/output_file.h"
#include "cli/careful_write/system_calls_posix.h"

namespace cli {
namespace {

constexpr std::chrono::seconds kReaderWait(5);

// Standard output (/dev/stdout), a FIFO or a device: no file there to
// replace, so the bytes go straight to it.
bool IsStream(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

CallResult WriteToStream(const std::string& name, const std::string& bytes) {
  // A FIFO that no program reads would block the command for ever; it
  // waits a few seconds for a reader instead.
  const auto deadline = std::chrono::steady_clock::now() + kReaderWait;
  int fd = -1;
  for (;;) {
    fd = sys::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) break;
    if (errno != ENXIO) {
      return CallResult::Fault(std::string("cannot open the output: ") + CauseText(errno),
                               name);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return CallResult::Fault("no program reads the FIFO; nothing was written after " +
                                   std::to_string(kReaderWait.count()) + " seconds",
                               name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  sys::fcntl(fd, F_SETFL, static_cast<long>(sys::fcntl(fd, F_GETFL, 0L) & ~O_NONBLOCK));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = sys::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  const int error = errno;
  close(fd);
  if (done < bytes.size()) {
    return CallResult::Fault(std::string("cannot write the output: ") + CauseText(error), name);
  }
  return CallResult::Ok();
}

}  // namespace

CallResult WriteOutputFile(const std::string& name, const std::string& bytes) {
  if (IsStream(name)) return WriteToStream(name, bytes);
  return WriteOutputCarefully(name, bytes);
}

}  // namespace cli
