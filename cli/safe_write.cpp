#include "cli/safe_write.h"

#include "cli/exit_status.h"

namespace cli {
namespace {

constexpr std::chrono::seconds kLockWait(10);

}  // namespace

int SafeWrite::Refuse(const std::string& cause) {
  *err_ << "stashbox: " << file_.shown << ": " << cause << '\n';
  return kExitResultCode;
}

int SafeWrite::Begin(const ModuleFile& file, bool changesFile, std::ostream& err) {
  err_ = &err;
  file_ = file;
  std::string problem;
  if (!FindReplaceTarget(file.shown, &target_, &problem)) return Refuse(problem);
  direct_ = (target_.exists && !target_.regular) || (changesFile && !target_.exists) ||
            !IsFolder(target_.folder);
  if (direct_) return kExitOk;
  if (target_.exists ? !MayWriteFile(target_.path) : !MayWriteFolder(target_.folder)) {
    return Refuse(target_.exists ? "permission denied: this user may not write the file"
                                 : "permission denied: this user may not make files in its folder");
  }
  switch (lock_.Lock(target_.folder, kLockWait, &problem)) {
    case FolderLock::Outcome::kLocked:
      break;
    case FolderLock::Outcome::kBusy:
      return Refuse("another stashbox has been writing in the file's folder for " +
                    std::to_string(kLockWait.count()) + " seconds; try again later");
    case FolderLock::Outcome::kFailed:
      return Refuse("cannot lock the file's folder against other writers: " + problem);
  }
  RemoveLeftoverPrivateFolders(target_.folder);
  // The file may have come or gone while the lock was awaited.
  if (!FindReplaceTarget(file.shown, &target_, &problem)) return Refuse(problem);
  if (target_.exists && !target_.regular) direct_ = true;
  return kExitOk;
}

int SafeWrite::Write(const ModuleSave& save) {
  if (direct_) return save(file_);
  PrivateFolder folder;
  std::string problem;
  if (!folder.Make(target_.folder, &problem)) return Refuse(problem);
  // Messages name the user's file, not the private one.
  if (const int status = save({folder.file(), false, file_.shown}); status != kExitOk) {
    return status;
  }
  if (!ReplaceWith(target_, folder.file(), &problem)) return Refuse(problem);
  return kExitOk;
}

}  // namespace cli
