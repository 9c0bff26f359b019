#include <filesystem>
#include <system_error>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/folder_lock_windows.h"
#include "cli/careful_write/locked_file_windows.h"
#include "cli/careful_write/marked_folder_windows.h"
#include "cli/careful_write/piped_file.h"
#include "cli/careful_write/replace_file_windows.h"
#include "cli/careful_write/safe_write.h"
#include "client/session/utf8_path.h"
#include "valuetext/windows1252.h"

using client::ModuleFile;
using hostsim::PathFromUtf8;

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
  // Finds the file behind any links and whether this user may replace it.
  CallResult Examine();
  CallResult SaveByShortName(const ModuleSave& save, const std::string& newFile);
  // The lock on the file itself, which the Linux build honours too.
  CallResult LockTheFile(std::chrono::steady_clock::time_point deadline);

  bool changesFile_ = false;
  bool direct_ = false;  // the module saves under the file's own name
  WalkedName target_;
  FolderLock lock_;
  LockedFile fileLock_;
};
namespace {

constexpr std::chrono::seconds kLockWait(10);
// The most the module takes of a file name (cli/lingo_call.h).
constexpr size_t kMaxModuleName = 255;

// The private file's name is longer than FILE's when FILE's own name is
// short; the module must still be able to take it whole.
bool ModuleTakes(const std::string& utf8Name) {
  std::string bytes, problem;
  return valuetext::Utf8ToWindows1252(utf8Name, &bytes, &problem) && bytes.size() <= kMaxModuleName;
}

// Windows cannot tell which process holds a lock.
std::string BusyText(bool folder) {
  return std::string("another process has been writing ") +
         (folder ? "in the file's folder" : "the file") + " for " +
         std::to_string(kLockWait.count()) + " seconds; try again later";
}

}  // namespace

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
  if (CallResult examined = Examine(); !examined.ok() || direct_) return examined;
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  std::string refusal;
  SystemFailure failure;
  switch (lock_.Lock(target_.folder, kLockWait, &refusal, &failure)) {
    case FolderLock::Outcome::kLocked:
      break;
    case FolderLock::Outcome::kBusy:
      return Refuse(BusyText(true));
    case FolderLock::Outcome::kFailed:
      if (!refusal.empty()) {
        return Refuse("cannot lock the file's folder against other writers: " + refusal);
      }
      failure.operation = "lock the file's folder against other writers";
      return Fail(failure);
  }
  RemoveLeftoverFolders(target_.folder);
  // The file may have come, gone or changed while the lock was awaited.
  CallResult examined = Examine();
  if (examined.ok() && !direct_) examined = LockTheFile(deadline);
  return examined;
}

CallResult SafeWrite::Steps::LockTheFile(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (!target_.exists) return CallResult::Ok();
    SystemFailure failure;
    switch (fileLock_.Lock(target_.path, deadline, &failure)) {
      case LockedFile::Outcome::kLocked:
        break;
      case LockedFile::Outcome::kBusy:
        return Refuse(BusyText(false));
      case LockedFile::Outcome::kFailed:
        return Fail(failure);  // the cause alone: "the file is in use by another program ..."
    }
    if (fileLock_.StillAt(target_.path)) return CallResult::Ok();
    // A writer that held the lock first put a new file in the old one's
    // place: that one is the file to lock now.
    fileLock_.Release();
    if (CallResult examined = Examine(); !examined.ok() || direct_) return examined;
  }
}

CallResult SafeWrite::Steps::Examine() {
  if (CallResult problem; !WalkToFile(file_.shown, &target_, &problem)) return problem;
  direct_ = (target_.exists && !target_.regular) || (changesFile_ && !target_.exists) ||
            !IsFolder(target_.folder);
  if (direct_) return CallResult::Ok();
  if (target_.exists && !MayWriteFile(target_.path)) {
    return Refuse(NotWritableText(target_.path));
  }
  if (!target_.exists && !MayWriteFolder(target_.folder)) {
    return Refuse("permission denied: this user may not make files in its folder");
  }
  return CallResult::Ok();
}

// A file in a private folder under the temporary folder has a short name,
// which the module takes; the bytes it saves there are then copied beside
// FILE, where only the command's own calls, which take any length, touch
// them.
CallResult SafeWrite::Steps::SaveByShortName(const ModuleSave& save, const std::string& newFile) {
  PipedFile spare;
  if (CallResult made = spare.MakeEmpty(); !made.ok()) return made;
  const ModuleFile shortName = spare.ModuleFileFor(file_.shown.c_str());
  if (CallResult saved = save(shortName); !saved.ok()) return saved;
  std::error_code failed;
  std::filesystem::copy_file(PathFromUtf8(shortName.name), PathFromUtf8(newFile), failed);
  // The filesystem library answers errno or Windows' own error.
  if (failed) {
    const char* doing = "copy the new file beside it";
    return Fail(failed.category() == std::generic_category()
                    ? StepFailed(failed.value(), doing)
                    : WindowsFailure(static_cast<unsigned long>(failed.value()), doing));
  }
  return CallResult::Ok();
}

CallResult SafeWrite::Steps::Write(const ModuleSave& save) {
  if (direct_) return save(file_);
  SystemFailure failure;
  if (target_.exists && !MayWriteFolder(target_.folder)) {
    // A file this user may write in a folder where they may make no file:
    // the new bytes are made whole elsewhere first, then written into it.
    PipedFile spare;
    if (CallResult made = spare.MakeEmpty(); !made.ok()) return made;
    const ModuleFile elsewhere = spare.ModuleFileFor(file_.shown.c_str());
    if (CallResult saved = save(elsewhere); !saved.ok()) return saved;
    return WriteInto(target_, elsewhere.name, &failure) ? CallResult::Ok() : Fail(failure);
  }
  MarkedFolder folder;
  if (!folder.Make(target_.folder, &failure)) return Fail(failure);
  // Messages name the user's file, not the private one.
  CallResult saved = ModuleTakes(folder.file()) ? save({folder.file(), false, file_.shown})
                                                : SaveByShortName(save, folder.file());
  if (!saved.ok()) return saved;
  // Neither Windows nor Wine renames over a file that is open anywhere, so
  // the file's own lock goes just before the rename, once the old file is
  // known to stay whole; the folder's, held to the end, keeps the next
  // writer out until the new file is in place. A file written in place
  // (several names, or access a rename would lose) keeps its lock
  // throughout, so that no reader sees it half written.
  if (!ReplaceWith(
          target_, folder.file(), [this] { fileLock_.Release(); }, &failure)) {
    return Fail(failure);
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
