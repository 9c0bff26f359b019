// Windows: a reader takes the shared lock of the byte that writers lock
// (locked_file_windows.h) on a handle it keeps open while the module reads
// the file by its name. Neither Windows nor Wine renames over a file that
// is open, so the name leads to the locked file until the reader lets go;
// a writer lets go of its own lock only just before it renames, once the
// old file is known to stay whole, so a reader whose lock lands then reads
// the whole old file (and the writer's rename waits for it).
#include <chrono>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/locked_file_windows.h"
#include "cli/careful_write/read_lock.h"

namespace cli {

using client::HeldValue;
using client::ModuleCalls;
using client::ModuleFile;

namespace {

constexpr std::chrono::seconds kLockWait(10);

}  // namespace

struct ReadLock::Held {
  ReaderLock lock;
};

ReadLock::ReadLock() : held_(std::make_unique<Held>()) {}
ReadLock::~ReadLock() = default;

CallResult ReadLock::Take(const ModuleFile& file) {
  load_ = file;
  held_->lock.Release();
  const std::string name = file.prefsFolder ? file.shown : file.name;
  if (IsReservedDeviceName(name)) return CallResult::Ok();
  // One that holds a writer's lock never waits for another lock.
  const bool tryOnce = HoldsAnyWriteLock();
  SystemFailure failure;
  switch (held_->lock.Lock(name, tryOnce, std::chrono::steady_clock::now() + kLockWait, &failure)) {
    case ReaderLock::Outcome::kLocked:
    case ReaderLock::Outcome::kNone:
      return CallResult::Ok();
    case ReaderLock::Outcome::kFailed:
      failure.operation = "lock the file against writers";
      return CallResult::SystemRefused(failure, file.shown);
    case ReaderLock::Outcome::kBusy:
      break;
  }
  // Windows cannot tell which process holds a lock.
  return CallResult::Refused(
      tryOnce ? "another process is writing the file, which this write reads; try again later"
              : "another process has been writing the file for " +
                    std::to_string(kLockWait.count()) + " seconds; try again later",
      file.shown);
}

CallResult LoadLocked(ModuleCalls& calls, const ModuleFile& file, HeldValue& value) {
  ReadLock lock;
  if (CallResult locked = lock.Take(file); !locked.ok()) return locked;
  return calls.Load(lock.fileToLoad(), value);
}

}  // namespace cli
