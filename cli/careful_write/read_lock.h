// What a reading subcommand (load, get, check, diff, explain) holds while
// it reads a file: the shared lock of the byte that writers lock
// (private_write_names.h), so that it never reads a file that a write in
// place has half written. Other programs do not take that lock and may
// still see such a write half done.
//
// The locks are held per open file, so that they meet even within one
// process: a process holds one reader's lock at a time, and one that holds
// a writer's locks (a subcommand reading FILE to write OUT) never waits for
// another lock: it tries once, and a file that another process is writing
// is refused. A file that this process itself holds for writing is read
// under that lock. A name that holds no regular file is left to the module.
// Both builds lock (read_lock_posix.cpp, read_lock_windows.cpp).
#pragma once

#include <memory>

#include "cli/edge/command_result.h"
#include "client/session/module_calls.h"

namespace cli {

class ReadLock {
 public:
  ReadLock();
  ~ReadLock();
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;

  // Locks the file the module is to read; a refusal names it.
  CallResult Take(const client::ModuleFile& file);
  // The file as the module then reads it: the very file that is locked,
  // whatever its name leads to by then (/proc/self/fd/N), or `file` itself
  // where nothing is locked.
  const client::ModuleFile& fileToLoad() const { return load_; }

  struct Held;

 private:
  std::unique_ptr<Held> held_;
  client::ModuleFile load_;
};

// The module's load of a file under its reader's lock.
CallResult LoadLocked(client::ModuleCalls& calls, const client::ModuleFile& file,
                      client::HeldValue& value);

}  // namespace cli
