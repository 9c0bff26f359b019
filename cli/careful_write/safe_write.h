// How the command writes a file it replaces (set, remove, save): like a
// careful editor.
//
// Begin, before the file is read, takes the folder's lock (one writer at a
// time, a second waiting up to 10 seconds), refuses a file this user may not
// write, and removes private folders that killed writes left there. Write
// has the module save into a new private folder beside the file, then puts
// the new file in the old one's place (cli/careful_write/replace_file.h): in one step,
// except for a file of several hard links, which is written into. Whatever
// fails, the old file stays as it was and the private folder goes.
//
// A name that holds no regular file (a folder, FIFO or device) or lies in
// no folder is left to the module, which answers its own result code.
#pragma once

#include <functional>
#include <string>

#include "cli/edge/command_result.h"
#include "cli/careful_write/file_lock.h"
#include "client/session/module_calls.h"
#include "cli/careful_write/replace_file.h"
#ifdef _WIN32
#include "cli/careful_write/locked_file_windows.h"
#else
#include "cli/careful_write/path_walk.h"
#endif
#include "cli/client_names.h"

namespace cli {

class SafeWrite {
 public:
  // The module's save of the new file under the name it is given.
  using ModuleSave = std::function<CallResult(const ModuleFile& file)>;

  SafeWrite() = default;
  SafeWrite(const SafeWrite&) = delete;
  SafeWrite& operator=(const SafeWrite&) = delete;

  // Each step answers as a call of the module does: its refusal names the
  // file, and the caller reports it with the module's results.
  // With `changesFile` a missing file is left to the module's load, which
  // answers that it is not found.
  CallResult Begin(const ModuleFile& file, bool changesFile);
  // The save's own result when it fails, the old file as it was. Once the
  // new file has taken the old one's place the write has succeeded: what
  // fails after that is a warning (a CallResult that is ok, with a message).
  CallResult Write(const ModuleSave& save);
  // The file as the subcommand loads it after Begin: the very file that
  // was checked and locked, whatever its name leads to by then (on Linux
  // /proc/self/fd/N of the locked file; elsewhere the file itself).
  const ModuleFile& fileToLoad() const { return load_; }

 private:
  CallResult Refuse(const std::string& cause) const;
  // Finds the file behind any links and whether this user may replace it.
  CallResult Examine();
  CallResult SaveByShortName(const ModuleSave& save, const std::string& newFile);

  ModuleFile file_;
  ModuleFile load_;
  bool changesFile_ = false;
  bool direct_ = false;  // the module saves under the file's own name
#ifdef _WIN32
  ReplaceTarget target_;
  FolderLock lock_;
  // The lock on the file itself, which the Linux build honours too.
  CallResult LockTheFile(std::chrono::steady_clock::time_point deadline);
  LockedFile fileLock_;
#else
  // A failed save with the system's cause, where it is the file system's.
  CallResult WithCause(CallResult saved, const std::string& newFile) const;
  CallResult Hold(std::chrono::steady_clock::time_point deadline, bool* again);
  CallResult WriteInPlace(const ModuleSave& save);
  // Whether the folder still holds the file that was locked (or still no
  // file), by the same path.
  bool StillHeld() const;

  WalkedName walked_;
  UniqueFd target_;      // the file itself, locked (when it exists)
  UniqueFd folderLock_;  // the folder, flock'ed (when it can be read)
  UniqueFd windowsLock_; // the Windows build's lock file, when it is there
  bool exists_ = false;
  bool inPlace_ = false;
#endif
};

}  // namespace cli
