#include "cli/careful_write/output_file.h"

#include <fstream>
#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#endif

#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/careful_write/safe_write.h"
#include "client/session/utf8_path.h"
#ifdef _WIN32
#include "cli/careful_write/windows_file_names.h"
#endif

namespace cli {

#ifndef _WIN32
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
    fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) break;
    if (errno != ENXIO) {
      return CallResult::Fault(std::string("cannot open the output: ") + std::strerror(errno),
                               name);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return CallResult::Fault("no program reads the FIFO; nothing was written after " +
                                   std::to_string(kReaderWait.count()) + " seconds",
                               name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  const int error = errno;
  close(fd);
  if (done < bytes.size()) {
    return CallResult::Fault(std::string("cannot write the output: ") + std::strerror(error),
                             name);
  }
  return CallResult::Ok();
}

}  // namespace
#endif

CallResult WriteOutputFile(const std::string& name, const std::string& bytes) {
#ifndef _WIN32
  if (IsStream(name)) return WriteToStream(name, bytes);
#endif
  const ModuleFile file{name, false, name};
#ifdef _WIN32
  // A device (-o NUL, -o CON) is written as it is: there is no file to
  // replace, and the careful write refuses such a name for the module.
  if (IsReservedDeviceName(name)) {
    std::ofstream out(PathFromUtf8(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out.flush()) return CallResult::Ok();
    CallResult failed = CallResult::Fault("cannot write the output", name);
    failed.status = kExitModuleFault;
    return failed;
  }
#endif
  SafeWrite write;
  CallResult written = write.Begin(file, false);
  if (written.ok()) {
    written = write.Write([&](const ModuleFile& fresh) {
      std::ofstream out(PathFromUtf8(fresh.name), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return out.flush() ? CallResult::Ok() : CallResult::Fault("cannot write the output", name);
    });
  }
  if (!written.ok()) written.status = kExitModuleFault;
  return written;
}

}  // namespace cli
