#include "cli/safe_write.h"

#include <filesystem>
#include <system_error>

#include "cli/exit_status.h"
#include "cli/piped_file.h"
#include "cli/utf8_path.h"
#include "hostsim/windows1252.h"

namespace cli {
namespace {

constexpr std::chrono::seconds kLockWait(10);
// The most the module takes of a file name (cli/lingo_call.h).
constexpr size_t kMaxModuleName = 255;

// The private file's name is longer than FILE's when FILE's own name is
// short; the module must still be able to take it whole.
bool ModuleTakes(const std::string& utf8Name) {
  std::string bytes, problem;
  return hostsim::Utf8ToWindows1252(utf8Name, &bytes, &problem) && bytes.size() <= kMaxModuleName;
}

}  // namespace

int SafeWrite::Refuse(const std::string& cause) {
  *err_ << "stashbox: " << file_.shown << ": " << cause << '\n';
  return kExitResultCode;
}

int SafeWrite::Begin(const ModuleFile& file, bool changesFile, std::ostream& err) {
  err_ = &err;
  file_ = file;
  changesFile_ = changesFile;
  if (const int status = Examine(); status != kExitOk || direct_) return status;
  std::string problem;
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
  // The file may have come, gone or changed while the lock was awaited.
  return Examine();
}

int SafeWrite::Examine() {
  std::string problem;
  if (!FindReplaceTarget(file_.shown, &target_, &problem)) return Refuse(problem);
  direct_ = (target_.exists && !target_.regular) || (changesFile_ && !target_.exists) ||
            !IsFolder(target_.folder);
  if (direct_) return kExitOk;
  if (target_.exists && !MayWriteFile(target_.path)) {
    return Refuse("permission denied: this user may not write the file");
  }
  if (!target_.exists && !MayWriteFolder(target_.folder)) {
    return Refuse("permission denied: this user may not make files in its folder");
  }
  return kExitOk;
}

// A file in a private folder under the temporary folder has a short name,
// which the module takes; the bytes it saves there are then copied beside
// FILE, where only the command's own calls, which take any length, touch
// them.
int SafeWrite::SaveByShortName(const ModuleSave& save, const std::string& newFile) {
  PipedFile spare;
  if (!spare.makeEmpty(*err_)) return kExitModuleFault;
  const ModuleFile shortName = spare.ModuleFileFor(file_.shown.c_str());
  if (const int status = save(shortName); status != kExitOk) return status;
  std::error_code failed;
  std::filesystem::copy_file(PathFromUtf8(shortName.name), PathFromUtf8(newFile), failed);
  if (failed) return Refuse("cannot copy the new file beside it: " + failed.message());
  return kExitOk;
}

int SafeWrite::Write(const ModuleSave& save) {
  if (direct_) return save(file_);
  if (target_.exists && !MayWriteFolder(target_.folder)) {
    // A file this user may write in a folder where they may make no file:
    // the new bytes are made whole elsewhere first, then written into it.
    PipedFile spare;
    if (!spare.makeEmpty(*err_)) return kExitModuleFault;
    const ModuleFile elsewhere = spare.ModuleFileFor(file_.shown.c_str());
    if (const int status = save(elsewhere); status != kExitOk) return status;
    std::string problem;
    return WriteInto(target_, elsewhere.name, &problem) ? kExitOk : Refuse(problem);
  }
  PrivateFolder folder;
  std::string problem;
  if (!folder.Make(target_.folder, &problem)) return Refuse(problem);
  // Messages name the user's file, not the private one.
  const int status = ModuleTakes(folder.file()) ? save({folder.file(), false, file_.shown})
                                                : SaveByShortName(save, folder.file());
  if (status != kExitOk) return status;
  if (!ReplaceWith(target_, folder.file(), &problem)) return Refuse(problem);
  return kExitOk;
}

}  // namespace cli
