// -o on POSIX systems: a regular file (or none yet) is written as set
// writes one; a FIFO, a character device or a terminal is written as it
// is, through the one descriptor that the walk of its name opened, so that
// whatever the name holds later is never written; /dev/stdout,
// /dev/stderr and /dev/fd/N are the command's own descriptors.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "cli/careful_write/output_file.h"
#include "cli/careful_write/path_walk_posix.h"
#include "cli/careful_write/system_calls_posix.h"
#include "cli/careful_write/unique_fd_posix.h"
#include "cli/edge/exit_status.h"

namespace cli {
namespace {

constexpr std::chrono::seconds kReaderWait(5);

CallResult Failed(const std::string& message, const std::string& name) {
  CallResult failed = CallResult::Fault(message, name);
  failed.status = kExitModuleFault;
  return failed;
}

// The system's refusal to write the output (exit status 3), worded at the
// command's edge.
CallResult Failed(const SystemFailure& failure, const std::string& name) {
  client::Outcome failed = client::Outcome::SystemFailure(failure.operation, {}, failure.error);
  failed.file = name;
  return failed;
}

// The descriptor that /dev/stdout, /dev/stderr or /dev/fd/N names, or -1.
int NamedDescriptor(const std::string& name) {
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string start(prefix);
    if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0) continue;
    const std::string number = name.substr(start.size());
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) {
      return -1;
    }
    return std::atoi(number.c_str());
  }
  return -1;
}

CallResult WriteAll(int fd, const std::string& bytes, const std::string& name) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = sys::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      return Failed(StepFailed(put < 0 ? errno : EIO, "write the output"), name);
    }
    done += static_cast<size_t>(put);
  }
  return CallResult::Ok();
}

// The kernel's rule for FIFOs and devices in a sticky folder that others
// may write (protected_fifos), whether or not the kernel applies it: one
// that another user made there is not opened, as a link of theirs is not
// followed.
bool AnotherUsersInSharedFolder(int folder, const struct stat& node) {
  struct stat shared;
  if (sys::fstat(folder, &shared) != 0) return true;
  const bool sticky =
      (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & (S_IWOTH | S_IWGRP)) != 0;
  return sticky && node.st_uid != geteuid() && node.st_uid != shared.st_uid;
}

// The node that `held` (an O_PATH descriptor) is, opened for writing
// through /proc/self/fd: the same inode, whatever its name holds by now. A
// FIFO that no program reads is waited for a few seconds; a signal ends
// the wait as it ends the command.
CallResult WriteToNode(const UniqueFd& held, bool fifo, const std::string& bytes,
                       const std::string& name) {
  const std::string reopen = "/proc/self/fd/" + std::to_string(held.get());
  const auto deadline = std::chrono::steady_clock::now() + kReaderWait;
  UniqueFd out;
  for (;;) {
    out = UniqueFd(sys::open(reopen.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (out.valid()) break;
    if (errno != ENXIO || !fifo) return Failed(StepFailed(errno, "open the output"), name);
    if (std::chrono::steady_clock::now() >= deadline) {
      return Failed("no program reads the FIFO; nothing was written after " +
                        std::to_string(kReaderWait.count()) + " seconds",
                    name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const int flags = sys::fcntl(out.get(), F_GETFL, 0L);
  if (flags >= 0) sys::fcntl(out.get(), F_SETFL, static_cast<long>(flags & ~O_NONBLOCK));
  return WriteAll(out.get(), bytes, name);
}

}  // namespace

CallResult WriteOutputFile(const std::string& name, const std::string& bytes) {
  if (const int fd = NamedDescriptor(name); fd >= 0) {
    const UniqueFd copy(sys::fcntl(fd, F_DUPFD_CLOEXEC, 0L));
    if (!copy.valid()) return Failed(StepFailed(errno, "write the output"), name);
    return WriteAll(copy.get(), bytes, name);
  }
  WalkedName walked;
  std::string problem;
  SystemFailure failure;
  switch (WalkToFile(name, &walked, &problem, &failure)) {
    case WalkOutcome::kRefused:
      return Failed(problem, name);
    case WalkOutcome::kFailed:
      return Failed(failure, name);
    case WalkOutcome::kUnreachable:
    case WalkOutcome::kChanged:
      return WriteOutputCarefully(name, bytes);  // which walks again and answers
    case WalkOutcome::kFound:
      break;
  }
  const UniqueFd held(
      sys::openat(walked.folder.get(), walked.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat node;
  if (!held.valid() || sys::fstat(held.get(), &node) != 0 ||
      !(S_ISFIFO(node.st_mode) || S_ISCHR(node.st_mode))) {
    // No file yet, a regular file, a link or a folder: the careful write's.
    return WriteOutputCarefully(name, bytes);
  }
  CarefulCalls().step(CarefulStep::kNodeOpened);
  if (AnotherUsersInSharedFolder(walked.folder.get(), node)) {
    return Failed(
        "permission denied: a FIFO or device that another user made in a shared folder is not "
        "written",
        name);
  }
  return WriteToNode(held, S_ISFIFO(node.st_mode), bytes, name);
}

}  // namespace cli
