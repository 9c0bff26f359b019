#include "cli/careful_write/read_lock.h"

namespace cli {

using client::HeldValue;
using client::ModuleCalls;
using client::ModuleFile;

struct ReadLock::Held {};

ReadLock::ReadLock() = default;
ReadLock::~ReadLock() = default;

CallResult ReadLock::Take(const ModuleFile& file) {
  load_ = file;
  return CallResult::Ok();
}

CallResult LoadLocked(ModuleCalls& calls, const ModuleFile& file, HeldValue& value) {
  return calls.Load(file, value);
}

}  // namespace cli
