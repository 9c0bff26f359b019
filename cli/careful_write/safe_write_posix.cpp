// The careful write on POSIX systems: every step from descriptors, the
// folder held open from the walk of the path to the rename, the file itself
// locked, and the name checked again to hold the locked file right before
// it is replaced.
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "cli/careful_write/file_contents_posix.h"
#include "cli/careful_write/marked_folder_posix.h"
#include "cli/careful_write/path_walk_posix.h"
#include "cli/careful_write/piped_file.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/safe_write.h"
#include "cli/careful_write/system_calls_posix.h"
#include "cli/careful_write/unique_fd_posix.h"
#include "cli/careful_write/write_locks_posix.h"
#include "cli/edge/command_result.h"

using client::ModuleFile;

namespace cli {

using ModuleSave = SafeWrite::ModuleSave;

class SafeWrite::Steps {
 public:
  CallResult Begin(const ModuleFile& file, bool changesFile);
  CallResult Write(const ModuleSave& save);

  ModuleFile file_;
  ModuleFile load_;

 private:
  CallResult Refuse(const std::string& cause) const;
  // A step the system refused, worded at the command's edge.
  CallResult Fail(const SystemFailure& failure) const;
  // A failed save with the system's cause, where it is the file system's.
  CallResult WithCause(CallResult saved, const std::string& newFile) const;
  CallResult Hold(std::chrono::steady_clock::time_point deadline, bool* again);
  CallResult WriteInPlace(const ModuleSave& save);
  // Whether the folder still holds the file that was locked (or still no
  // file), by the same path.
  enum class Held { kHeld, kChanged, kFailed };
  Held StillHeld(std::string* problem, SystemFailure* failure) const;

  bool changesFile_ = false;
  bool direct_ = false;  // the module saves under the file's own name
  WalkedName walked_;
  UniqueFd target_;       // the file itself, locked (when it exists)
  UniqueFd folderLock_;   // the folder, flock'ed (when it can be read)
  UniqueFd windowsLock_;  // the Windows build's lock file, when it is there
  WriteLockNote noted_;   // this process's readers meet these locks
  bool exists_ = false;
  bool inPlace_ = false;
};
namespace {

constexpr std::chrono::seconds kLockWait(10);
// Walks of a name that another program keeps changing.
constexpr int kMaxTries = 1000;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string WhatItHolds(mode_t mode) {
  const char* what = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a regular file";
  return std::string("is ") + what + ", not a file that can be replaced";
}

// Why a file that even its owner may not open for writing is so, where an
// attribute says it: "" otherwise.
std::string WriteRefusingAttribute(int folder, const char* name) {
  const UniqueFd file(sys::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  int flags = 0;
  if (!file.valid() || sys::getFileFlags(file.get(), &flags) != 0) return "";
  if ((flags & FS_IMMUTABLE_FL) != 0) {
    return "the file is immutable (chattr +i): no one may change it until that is taken off";
  }
  if ((flags & FS_APPEND_FL) != 0) {
    return "the file is append-only (chattr +a): it may only grow, never be rewritten";
  }
  return "";
}

std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The module opens files by name: it reaches the locked file and the new
// one through /proc/self/fd, which a chroot or a container may lack.
bool DescriptorNamesWork(int folder) {
  struct stat named, held;
  return stat(DescriptorName(folder).c_str(), &named) == 0 && sys::fstat(folder, &held) == 0 &&
         SameFile(named, held);
}

bool MayWriteFolder(int folder) {
  return sys::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

std::string Busy(const std::string& holder, bool folder, bool reading = false) {
  return holder + " has been " + (reading ? "reading" : "writing") + " " +
         (folder ? "in the file's folder" : "the file") + " for " +
         std::to_string(kLockWait.count()) + " seconds; try again later";
}

// The module says only that its save failed (6007 "write error"); the
// system says why where the cause is the file system: the new file cannot
// take as many bytes as the old one holds (the module may have removed
// what it wrote), or no block is free at all.
std::string SpaceCause(const std::string& newFile, off_t oldSize) {
  const UniqueFd fd(
      sys::open(newFile.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  struct stat info;
  if (fd.valid() && sys::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    const off_t wanted = std::max<off_t>(oldSize, info.st_size + (1 << 16));
    if (sys::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, wanted) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
      return SystemCauseWords(errno);
    }
    return "";
  }
  return errno == ENOSPC || errno == EDQUOT || errno == EROFS || errno == EFBIG
             ? SystemCauseWords(errno)
             : "";
}

}  // namespace

CallResult SafeWrite::Steps::WithCause(CallResult saved, const std::string& newFile) const {
  struct stat old;
  const off_t oldSize = exists_ && sys::fstat(target_.get(), &old) == 0 ? old.st_size : 0;
  if (!saved.ok() && saved.detail.empty() && !newFile.empty()) {
    saved.detail = SpaceCause(newFile, oldSize);
  }
  // The module says no more than that a write failed; under a size limit
  // (the command ignores SIGXFSZ so as to get here) that is the likely
  // cause.
  if (!saved.ok() && saved.detail.empty() && saved.code) saved.detail = FileSizeLimitWords();
  return saved;
}

CallResult SafeWrite::Steps::Refuse(const std::string& cause) const {
  return CallResult::Refused(cause, file_.shown);
}

CallResult SafeWrite::Steps::Fail(const SystemFailure& failure) const {
  return CallResult::SystemRefused(failure, file_.shown);
}

CallResult SafeWrite::Steps::Begin(const ModuleFile& file, bool changesFile) {
  file_ = file;
  load_ = file;
  changesFile_ = changesFile;
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (int tries = 1;; ++tries) {
    bool again = false;
    CallResult held = Hold(deadline, &again);
    if (!again) return held;
    // The name was swapped while it was looked at or waited for (another
    // file or no file at it now): from the start, a bounded number of
    // times, until the wait is over.
    if (std::chrono::steady_clock::now() >= deadline || tries == kMaxTries) {
      return Refuse("the file's name kept changing while it was locked; try again later");
    }
  }
}

CallResult SafeWrite::Steps::Hold(std::chrono::steady_clock::time_point deadline, bool* again) {
  target_.reset();
  folderLock_.reset();
  windowsLock_.reset();
  noted_.Clear();
  walked_ = {};
  direct_ = exists_ = inPlace_ = false;
  load_ = file_;
  std::string problem;
  SystemFailure failure;
  int error = 0;
  switch (WalkToFile(file_.shown, &walked_, &problem, &failure)) {
    case WalkOutcome::kRefused:
      return Refuse(problem);
    case WalkOutcome::kFailed:
      return Fail(failure);
    case WalkOutcome::kChanged:
      *again = true;
      return CallResult::Ok();
    case WalkOutcome::kUnreachable:
      direct_ = true;  // the module answers for a missing folder
      return CallResult::Ok();
    case WalkOutcome::kFound:
      break;
  }
  const int folder = walked_.folder.get();
  const char* name = walked_.name.c_str();
  struct stat info;
  exists_ = sys::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists_ && errno != ENOENT) return Fail(StepFailed(errno, "look at the file"));
  if (exists_ && S_ISLNK(info.st_mode)) {  // a link came since the walk
    *again = true;
    return CallResult::Ok();
  }
  // The module would open such a name by its path, following whatever it
  // holds by then: refused here, saying what it holds.
  if (exists_ && !S_ISREG(info.st_mode)) return Refuse(WhatItHolds(info.st_mode));
  direct_ = changesFile_ && !exists_;
  if (direct_) return CallResult::Ok();
  if (!DescriptorNamesWork(folder)) {
    return Refuse(
        "cannot write the file safely without /proc: the module is given the checked file as "
        "/proc/self/fd/N (mount /proc)");
  }
  if (exists_) {
    CarefulCalls().step(CarefulStep::kNameChecked);
    target_ = UniqueFd(sys::openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (!target_.valid()) {
      if (errno == ELOOP || errno == ENOENT) {
        *again = true;
        return CallResult::Ok();
      }
      if (errno == EROFS) return Refuse("read-only file system: the file cannot be written");
      if (errno == EPERM) {
        if (const std::string attribute = WriteRefusingAttribute(folder, name);
            !attribute.empty()) {
          return Refuse(attribute);
        }
      }
      if (errno == EACCES || errno == EPERM) {
        return Refuse("permission denied: this user may not write the file");
      }
      return Fail(StepFailed(errno, "open the file for writing"));
    }
    CarefulCalls().step(CarefulStep::kFileOpened);
    if (sys::fstat(target_.get(), &opened) != 0) {
      return Fail(StepFailed(errno, "look at the opened file"));
    }
    if (!SameFile(opened, info)) {
      *again = true;
      return CallResult::Ok();
    }
  } else if (!MayWriteFolder(folder)) {
    if (errno == EROFS) return Refuse("read-only file system: no file can be made in its folder");
    if (errno == EACCES || errno == EPERM) {
      return Refuse("permission denied: this user may not make files in its folder");
    }
    return Fail(StepFailed(errno, "tell whether a file can be made in its folder"));
  }

  // The folder first, then the file: every writer takes them in that order.
  // A folder this user may not list has no folder lock; the file's own
  // lock guards it.
  folderLock_ = UniqueFd(sys::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderLock_.valid()) {
    noted_.Note();  // no wait for a reader's lock from here on
    switch (LockFolder(folderLock_.get(), deadline, &error)) {
      case LockOutcome::kLocked:
        break;
      case LockOutcome::kBusy:
        return Refuse(Busy(LockHolder(folderLock_.get()), true));
      case LockOutcome::kFailed:
        return Fail(StepFailed(error, "lock the file's folder against other writers"));
    }
  }
  CarefulCalls().step(CarefulStep::kFolderLocked);
  const std::string lockFile(kWriteLockFileName);
  bool writable = true;
  windowsLock_ =
      UniqueFd(sys::openat(folder, lockFile.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!windowsLock_.valid() && errno == EACCES) {
    writable = false;
    windowsLock_ = UniqueFd(
        sys::openat(folder, lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  }
  struct stat lockInfo;
  if (windowsLock_.valid() &&
      (sys::fstat(windowsLock_.get(), &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode))) {
    windowsLock_.reset();  // not a lock file that any writer takes
  }
  if (windowsLock_.valid()) {
    switch (LockRange(windowsLock_.get(), 0, 0, writable, deadline, &error)) {
      case LockOutcome::kLocked:
        break;
      case LockOutcome::kBusy:
        return Refuse(Busy(LockHolder(windowsLock_.get()), true));
      case LockOutcome::kFailed:
        return Fail(StepFailed(error, "lock the file's folder against other writers"));
    }
  }
  noted_.Note();
  if (exists_) {
    noted_.Note(info);
    switch (LockRange(target_.get(), kFileLockOffset, 1, true, deadline, &error)) {
      case LockOutcome::kLocked:
        break;
      case LockOutcome::kBusy:
        return Refuse(Busy(LockHolder(target_.get()), false,
                           HolderOf(target_.get(), kFileLockOffset, 1).reading));
      case LockOutcome::kFailed:
        return Fail(StepFailed(error, "lock the file against other writers"));
    }
  }
  // The file may have been replaced, or the path may lead elsewhere, while
  // the locks were awaited.
  CarefulCalls().step(CarefulStep::kFileLocked);
  switch (StillHeld(&problem, &failure)) {
    case Held::kHeld:
      break;
    case Held::kChanged:
      *again = true;
      return CallResult::Ok();
    case Held::kFailed:
      return Fail(failure);
  }
  if (exists_) {
    struct stat now;
    sys::fstat(target_.get(), &now);
    inPlace_ = now.st_nlink > 1 || !MayWriteFolder(folder);
    load_ = {DescriptorName(target_.get()), false, file_.shown};
  }
  if (folderLock_.valid() && MayWriteFolder(folder)) {
    RemoveLeftoverFolders(folder, kPrivateFolderPrefix, std::chrono::seconds(0));
  }
  return CallResult::Ok();
}

// kHeld, kChanged, or kFailed with *failure when the system refused a step
// of the look.
SafeWrite::Steps::Held SafeWrite::Steps::StillHeld(std::string* problem,
                                                   SystemFailure* failure) const {
  WalkedName again;
  switch (WalkToFile(file_.shown, &again, problem, failure)) {
    case WalkOutcome::kFound:
      break;
    case WalkOutcome::kFailed:
      return Held::kFailed;
    default:
      return Held::kChanged;
  }
  if (again.name != walked_.name) return Held::kChanged;
  struct stat before, after, named;
  if (sys::fstat(walked_.folder.get(), &before) != 0 ||
      sys::fstat(again.folder.get(), &after) != 0) {
    *failure = StepFailed(errno, "look at the file's folder");
    return Held::kFailed;
  }
  if (!SameFile(before, after)) return Held::kChanged;
  const bool found =
      sys::fstatat(walked_.folder.get(), walked_.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
  if (!found && errno != ENOENT) {
    *failure = StepFailed(errno, "look at the file");
    return Held::kFailed;
  }
  if (!exists_) return found ? Held::kChanged : Held::kHeld;
  struct stat locked;
  if (found && sys::fstat(target_.get(), &locked) != 0) {
    *failure = StepFailed(errno, "look at the locked file");
    return Held::kFailed;
  }
  return found && SameFile(named, locked) ? Held::kHeld : Held::kChanged;
}

// A file of several names, or one in a folder where this user may make no
// file: the new bytes are made whole elsewhere first, then written into it.
CallResult SafeWrite::Steps::WriteInPlace(const ModuleSave& save) {
  int error = 0;
  MarkedFolder beside;
  PipedFile spare;
  ModuleFile elsewhere;
  if (MayWriteFolder(walked_.folder.get()) &&
      beside.Make(walked_.folder.get(), kPrivateFolderPrefix, &error)) {
    elsewhere = {beside.AnchoredName(kPrivateFileName), false, file_.shown};
  } else {
    if (CallResult made = spare.MakeEmpty(); !made.ok()) return made;
    elsewhere = spare.ModuleFileFor(file_.shown.c_str());
  }
  if (CallResult saved = save(elsewhere); !saved.ok()) return WithCause(saved, elsewhere.name);
  const UniqueFd fresh(sys::open(elsewhere.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fresh.valid()) return Fail(StepFailed(errno, "open the new file", {}, Left::kAsItWas));
  SystemFailure failure;
  if (!WriteOver(fresh.get(), target_.get(), &failure)) return Fail(failure);
  return CallResult::Ok();
}

CallResult SafeWrite::Steps::Write(const ModuleSave& save) {
  if (direct_) return WithCause(save(file_), {});
  if (inPlace_) return WriteInPlace(save);
  std::string problem;
  SystemFailure failure;
  MarkedFolder folder;
  if (int error = 0; !folder.Make(walked_.folder.get(), kPrivateFolderPrefix, &error)) {
    return Fail(StepFailed(error, "make a private folder beside the file"));
  }
  // Messages name the user's file, not the private one.
  const std::string anchored = folder.AnchoredName(kPrivateFileName);
  if (CallResult saved = save({anchored, false, file_.shown}); !saved.ok()) {
    return WithCause(saved, anchored);
  }
  const std::string newName(kPrivateFileName);
  const UniqueFd fresh(
      sys::openat(folder.fd(), newName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fresh.valid()) return Fail(StepFailed(errno, "open the new file", {}, Left::kAsItWas));
  if (exists_ && !KeepWhatTheFileCarries(target_.get(), fresh.get(), &failure)) {
    failure.left = Left::kAsItWas;
    return Fail(failure);
  }
  if (sys::fsync(fresh.get()) != 0) {
    return Fail(StepFailed(errno, "sync the new file", {}, Left::kAsItWas));
  }
  CarefulCalls().step(CarefulStep::kNewFileMade);
  switch (StillHeld(&problem, &failure)) {
    case Held::kHeld:
      break;
    case Held::kChanged:
      return Refuse(
          "another program replaced the file during the write; it is as that one left it");
    case Held::kFailed:
      failure.left = Left::kAsItWas;
      return Fail(failure);
  }
  CarefulCalls().step(CarefulStep::kReplacing);
  if (sys::renameat(folder.fd(), newName.c_str(), walked_.folder.get(), walked_.name.c_str()) !=
      0) {
    return Fail(StepFailed(errno, "replace the file", {}, Left::kAsItWas));
  }
  // Replaced: the write has succeeded, and a script must not make it
  // again; a folder that does not sync only makes the rename less durable.
  const UniqueFd synced(sys::openat(walked_.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (synced.valid() && sys::fsync(synced.get()) != 0) {
    return CallResult::Warning(
        "the file is replaced, but its folder could not be synced: " + SystemCauseWords(errno),
        file_.shown);
  }
  return CallResult::Ok();
}

SafeWrite::SafeWrite() : steps_(std::make_unique<Steps>()) {}
SafeWrite::~SafeWrite() = default;
CallResult SafeWrite::Begin(const ModuleFile& file, bool changesFile) {
  return steps_->Begin(file, changesFile);
}
CallResult SafeWrite::Write(const ModuleSave& save) { return steps_->Write(save); }
const ModuleFile& SafeWrite::fileToLoad() const { return steps_->load_; }

}  // namespace cli
