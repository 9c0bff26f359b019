// The careful write on POSIX systems: every step from descriptors, the
// folder held open from the walk of the path to the rename, the file itself
// locked, and the name checked again to hold the locked file right before
// it is replaced.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "cli/edge/command_result.h"
#include "cli/careful_write/file_contents_posix.h"
#include "cli/careful_write/marked_folder.h"
#include "cli/careful_write/piped_file.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/safe_write.h"
#include "cli/careful_write/system_calls.h"
#include "cli/careful_write/write_locks.h"

namespace cli {
namespace {

constexpr std::chrono::seconds kLockWait(10);

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The module opens files by name: it reaches the locked file and the new
// one through /proc/self/fd, which a chroot or a container may lack.
bool DescriptorNamesWork(int folder) {
  struct stat named, held;
  return stat(DescriptorName(folder).c_str(), &named) == 0 && fstat(folder, &held) == 0 &&
         SameFile(named, held);
}

bool MayWriteFolder(int folder) {
  return faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

std::string Busy(const std::string& holder, bool folder) {
  return holder + " has been writing " + (folder ? "in the file's folder" : "the file") +
         " for " + std::to_string(kLockWait.count()) + " seconds; try again later";
}

// The module says only that its save failed (6007 "write error"); the
// system says why where the cause is the file system: the new file cannot
// take as many bytes as the old one holds (the module may have removed
// what it wrote), or no block is free at all.
std::string SpaceCause(const std::string& newFile, off_t oldSize) {
  const UniqueFd fd(open(newFile.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                         0600));
  struct stat info;
  if (fd.valid() && fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    const off_t wanted = std::max<off_t>(oldSize, info.st_size + (1 << 16));
    if (fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, wanted) != 0 &&
        (errno == ENOSPC || errno == EDQUOT)) {
      return CauseText(errno);
    }
    return "";
  }
  return errno == ENOSPC || errno == EDQUOT || errno == EROFS ? CauseText(errno) : "";
}

}  // namespace

CallResult SafeWrite::WithCause(CallResult saved, const std::string& newFile) const {
  struct stat old;
  const off_t oldSize = exists_ && fstat(target_.get(), &old) == 0 ? old.st_size : 0;
  if (!saved.ok() && saved.detail.empty()) saved.detail = SpaceCause(newFile, oldSize);
  return saved;
}

CallResult SafeWrite::Refuse(const std::string& cause) const {
  return CallResult::Refused(cause, file_.shown);
}

CallResult SafeWrite::Begin(const ModuleFile& file, bool changesFile) {
  file_ = file;
  load_ = file;
  changesFile_ = changesFile;
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    bool again = false;
    CallResult held = Hold(deadline, &again);
    if (!again) return held;
    // The name was swapped while it was looked at or waited for: from the
    // start, until the wait is over.
    if (std::chrono::steady_clock::now() >= deadline) {
      return Refuse("the file's name kept changing while it was locked; try again later");
    }
  }
}

CallResult SafeWrite::Hold(std::chrono::steady_clock::time_point deadline, bool* again) {
  target_.reset();
  folderLock_.reset();
  windowsLock_.reset();
  walked_ = {};
  direct_ = exists_ = inPlace_ = false;
  load_ = file_;
  std::string problem;
  switch (WalkToFile(file_.shown, &walked_, &problem)) {
    case WalkOutcome::kRefused:
      return Refuse(problem);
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
  exists_ = fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists_ && errno != ENOENT) return Refuse(CauseText(errno));
  if (exists_ && S_ISLNK(info.st_mode)) {  // a link came since the walk
    *again = true;
    return CallResult::Ok();
  }
  direct_ = (exists_ && !S_ISREG(info.st_mode)) || (changesFile_ && !exists_);
  if (direct_) return CallResult::Ok();
  if (!DescriptorNamesWork(folder)) {
    return Refuse(
        "cannot write the file safely without /proc: the module is given the checked file as "
        "/proc/self/fd/N (mount /proc)");
  }
  if (exists_) {
    CarefulCalls().step(CarefulStep::kNameChecked);
    target_ = UniqueFd(openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (!target_.valid()) {
      if (errno == ELOOP || errno == ENOENT) {
        *again = true;
        return CallResult::Ok();
      }
      if (errno == EROFS) return Refuse("read-only file system: the file cannot be written");
      if (errno == EACCES || errno == EPERM) {
        return Refuse("permission denied: this user may not write the file");
      }
      return Refuse("cannot open the file for writing: " + CauseText(errno));
    }
    CarefulCalls().step(CarefulStep::kFileOpened);
    if (fstat(target_.get(), &opened) != 0 || !SameFile(opened, info)) {
      *again = true;
      return CallResult::Ok();
    }
  } else if (!MayWriteFolder(folder)) {
    if (errno == EROFS) return Refuse("read-only file system: no file can be made in its folder");
    return Refuse("permission denied: this user may not make files in its folder");
  }

  // The folder first, then the file: every writer takes them in that order.
  // A folder this user may not list has no folder lock; the file's own
  // lock guards it.
  folderLock_ = UniqueFd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderLock_.valid()) {
    switch (LockFolder(folderLock_.get(), deadline, &problem)) {
      case LockOutcome::kLocked:
        break;
      case LockOutcome::kBusy:
        return Refuse(Busy(LockHolder(folderLock_.get()), true));
      case LockOutcome::kFailed:
        return Refuse("cannot lock the file's folder against other writers: " + problem);
    }
  }
  CarefulCalls().step(CarefulStep::kFolderLocked);
  const std::string lockFile(kWriteLockFileName);
  bool writable = true;
  windowsLock_ =
      UniqueFd(openat(folder, lockFile.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!windowsLock_.valid() && errno == EACCES) {
    writable = false;
    windowsLock_ =
        UniqueFd(openat(folder, lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  }
  struct stat lockInfo;
  if (windowsLock_.valid() &&
      (fstat(windowsLock_.get(), &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode))) {
    windowsLock_.reset();  // not a lock file that any writer takes
  }
  if (windowsLock_.valid() &&
      LockRange(windowsLock_.get(), 0, 0, writable, deadline, &problem) != LockOutcome::kLocked) {
    return Refuse(Busy(LockHolder(windowsLock_.get()), true));
  }
  if (exists_) {
    switch (LockRange(target_.get(), kFileLockOffset, 1, true, deadline, &problem)) {
      case LockOutcome::kLocked:
        break;
      case LockOutcome::kBusy:
        return Refuse(Busy(LockHolder(target_.get()), false));
      case LockOutcome::kFailed:
        return Refuse("cannot lock the file against other writers: " + problem);
    }
  }
  // The file may have been replaced, or the path may lead elsewhere, while
  // the locks were awaited.
  CarefulCalls().step(CarefulStep::kFileLocked);
  if (!StillHeld()) {
    *again = true;
    return CallResult::Ok();
  }
  if (exists_) {
    struct stat now;
    fstat(target_.get(), &now);
    inPlace_ = now.st_nlink > 1 || !MayWriteFolder(folder);
    load_ = {DescriptorName(target_.get()), false, file_.shown};
  }
  if (folderLock_.valid() && MayWriteFolder(folder)) {
    RemoveLeftoverFolders(folder, kPrivateFolderPrefix, std::chrono::seconds(0));
  }
  return CallResult::Ok();
}

bool SafeWrite::StillHeld() const {
  WalkedName again;
  std::string problem;
  if (WalkToFile(file_.shown, &again, &problem) != WalkOutcome::kFound ||
      again.name != walked_.name) {
    return false;
  }
  struct stat before, after, named;
  if (fstat(walked_.folder.get(), &before) != 0 || fstat(again.folder.get(), &after) != 0 ||
      !SameFile(before, after)) {
    return false;
  }
  const bool found =
      fstatat(walked_.folder.get(), walked_.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists_) return !found && errno == ENOENT;
  struct stat locked;
  return found && fstat(target_.get(), &locked) == 0 && SameFile(named, locked);
}

// A file of several names, or one in a folder where this user may make no
// file: the new bytes are made whole elsewhere first, then written into it.
CallResult SafeWrite::WriteInPlace(const ModuleSave& save) {
  std::string problem;
  MarkedFolder beside;
  PipedFile spare;
  ModuleFile elsewhere;
  if (MayWriteFolder(walked_.folder.get()) &&
      beside.Make(walked_.folder.get(), kPrivateFolderPrefix, &problem)) {
    elsewhere = {beside.AnchoredName(kPrivateFileName), false, file_.shown};
  } else {
    if (CallResult made = spare.MakeEmpty(); !made.ok()) return made;
    elsewhere = spare.ModuleFileFor(file_.shown.c_str());
  }
  if (CallResult saved = save(elsewhere); !saved.ok()) return WithCause(saved, elsewhere.name);
  const UniqueFd fresh(open(elsewhere.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fresh.valid()) return Refuse("cannot open the new file: " + CauseText(errno));
  if (!WriteOver(fresh.get(), target_.get(), &problem)) return Refuse(problem);
  return CallResult::Ok();
}

CallResult SafeWrite::Write(const ModuleSave& save) {
  if (direct_) return save(file_);
  if (inPlace_) return WriteInPlace(save);
  std::string problem;
  MarkedFolder folder;
  if (!folder.Make(walked_.folder.get(), kPrivateFolderPrefix, &problem)) {
    return Refuse("cannot make a private folder beside the file: " + problem);
  }
  // Messages name the user's file, not the private one.
  const std::string anchored = folder.AnchoredName(kPrivateFileName);
  if (CallResult saved = save({anchored, false, file_.shown}); !saved.ok()) {
    return WithCause(saved, anchored);
  }
  const std::string newName(kPrivateFileName);
  const UniqueFd fresh(openat(folder.fd(), newName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fresh.valid()) return Refuse("cannot open the new file: " + CauseText(errno));
  if (exists_ && !KeepWhatTheFileCarries(target_.get(), fresh.get(), &problem)) {
    return Refuse(problem + "; the file is as it was");
  }
  if (CarefulCalls().fsync(fresh.get()) != 0) {
    return Refuse("cannot sync the new file: " + CauseText(errno) + "; the file is as it was");
  }
  CarefulCalls().step(CarefulStep::kNewFileMade);
  if (!StillHeld()) {
    return Refuse("another program replaced the file during the write; it is as that one left it");
  }
  CarefulCalls().step(CarefulStep::kReplacing);
  if (CarefulCalls().renameat(folder.fd(), newName.c_str(), walked_.folder.get(),
                              walked_.name.c_str()) != 0) {
    return Refuse("cannot replace the file: " + CauseText(errno) + "; the file is as it was");
  }
  // Replaced: the write has succeeded, and a script must not make it
  // again; a folder that does not sync only makes the rename less durable.
  const UniqueFd synced(openat(walked_.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (synced.valid() && CarefulCalls().fsync(synced.get()) != 0) {
    return CallResult::Warning(
        "the file is replaced, but its folder could not be synced: " + CauseText(errno),
        file_.shown);
  }
  return CallResult::Ok();
}

}  // namespace cli
