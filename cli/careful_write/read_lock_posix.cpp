#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

#include "cli/careful_write/path_walk_posix.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/read_lock.h"
#include "cli/careful_write/system_calls_posix.h"
#include "cli/careful_write/unique_fd_posix.h"
#include "cli/careful_write/write_locks_posix.h"

namespace cli {

using client::HeldValue;
using client::ModuleCalls;
using client::ModuleFile;

struct ReadLock::Held {
  UniqueFd file;
};

namespace {

constexpr std::chrono::seconds kLockWait(10);
// Opens of a name whose file is replaced while the lock is awaited: each
// time the newer file is read instead.
constexpr int kMaxOpens = 5;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file at the name, opened for reading through the folder its walk
// holds; none when the walk does not find one.
UniqueFd OpenWalked(const std::string& name) {
  for (int walks = 0; walks < kMaxOpens; ++walks) {
    WalkedName walked;
    std::string problem;
    switch (WalkToFile(name, &walked, &problem)) {
      case WalkOutcome::kFound:
        break;
      case WalkOutcome::kChanged:
        continue;
      default:
        return UniqueFd();
    }
    UniqueFd fd(sys::openat(walked.folder.get(), walked.name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.valid() || errno != ELOOP) return fd;  // ELOOP: a link came since the walk
  }
  return UniqueFd();
}

}  // namespace

ReadLock::ReadLock() : held_(std::make_unique<Held>()) {}
ReadLock::~ReadLock() = default;

CallResult ReadLock::Take(const ModuleFile& file) {
  load_ = file;
  held_->file.reset();
  const std::string name = file.prefsFolder ? file.shown : file.name;
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (int opens = 1;; ++opens) {
    // Walked as a write walks, so that a subcommand that later writes the
    // file reads it through the same folder; what the walk cannot reach
    // (or refuses) the module answers for.
    UniqueFd fd = OpenWalked(name);
    struct stat info;
    if (!fd.valid() || sys::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      return CallResult::Ok();
    }
    if (HoldsWriteLock(info.st_dev, info.st_ino)) return CallResult::Ok();  // under that lock
    int error = 0;
    const LockOutcome locked =
        HoldsAnyWriteLock()
            ? (TryLockRange(fd.get(), kFileLockOffset, 1, false) ? LockOutcome::kLocked
                                                                 : LockOutcome::kBusy)
            : LockRange(fd.get(), kFileLockOffset, 1, false, deadline, &error);
    if (locked == LockOutcome::kFailed) {
      return CallResult::SystemRefused(StepFailed(error, "lock the file against writers"),
                                       file.shown);
    }
    if (locked == LockOutcome::kBusy) {
      const std::string who = HolderOf(fd.get(), kFileLockOffset, 1).who;
      return CallResult::Refused(
          HoldsAnyWriteLock()
              ? who + " is writing the file, which this write reads; try again later"
              : who + " has been writing the file for " + std::to_string(kLockWait.count()) +
                    " seconds; try again later",
          file.shown);
    }
    // A file that a writer replaced while the lock was awaited is old: the
    // name's new file is read instead.
    const UniqueFd now = OpenWalked(name);
    struct stat named;
    if (opens < kMaxOpens && now.valid() && sys::fstat(now.get(), &named) == 0 &&
        !SameFile(named, info)) {
      continue;
    }
    held_->file = std::move(fd);
    load_ = {"/proc/self/fd/" + std::to_string(held_->file.get()), false, file.shown};
    struct stat through;
    // Without /proc the module reads the name, still under the lock.
    if (stat(load_.name.c_str(), &through) != 0 || !SameFile(through, info)) load_ = file;
    return CallResult::Ok();
  }
}

CallResult LoadLocked(ModuleCalls& calls, const ModuleFile& file, HeldValue& value) {
  ReadLock lock;
  if (CallResult locked = lock.Take(file); !locked.ok()) return locked;
  return calls.Load(lock.fileToLoad(), value);
}

}  // namespace cli
