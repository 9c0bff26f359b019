// How the command writes a file it replaces (set, remove, save): like a
// careful editor.
//
// Begin, before the file is read, takes the folder's lock (one writer at a
// time, a second waiting up to 10 seconds), refuses a file this user may not
// write, and removes private folders that killed writes left there. Write
// has the module save into a new private folder beside the file, then puts
// the new file in the old one's place (replace_file_windows.h,
// safe_write_posix.cpp): in one step,
// except for a file of several hard links, which is written into. Whatever
// fails, the old file stays as it was and the private folder goes.
//
// A name that holds no regular file (a folder, FIFO or device) or lies in
// no folder is left to the module, which answers its own result code.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/edge/command_result.h"
#include "client/session/module_calls.h"

namespace cli {

class SafeWrite {
 public:
  // The module's save of the new file under the name it is given.
  using ModuleSave = std::function<CallResult(const client::ModuleFile& file)>;

  SafeWrite();
  ~SafeWrite();
  SafeWrite(const SafeWrite&) = delete;
  SafeWrite& operator=(const SafeWrite&) = delete;

  // Each step answers as a call of the module does: its refusal names the
  // file, and the caller reports it with the module's results.
  // With `changesFile` a missing file is left to the module's load, which
  // answers that it is not found.
  CallResult Begin(const client::ModuleFile& file, bool changesFile);
  // The save's own result when it fails, the old file as it was. Once the
  // new file has taken the old one's place the write has succeeded: what
  // fails after that is a warning (a CallResult that is ok, with a message).
  CallResult Write(const ModuleSave& save);
  // The file as the subcommand loads it after Begin: the very file that
  // was checked and locked, whatever its name leads to by then (on Linux
  // /proc/self/fd/N of the locked file; elsewhere the file itself).
  const client::ModuleFile& fileToLoad() const;

  // Each platform's steps (safe_write_posix.cpp, safe_write_windows.cpp).
  class Steps;

 private:
  std::unique_ptr<Steps> steps_;
};

}  // namespace cli
