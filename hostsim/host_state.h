// What every host object shares: the fault plan, the call log, the
// ledger, the symbols, handles and values, and the objects made for one
// operation (file2, pathname, file, stream).
#pragma once

#include "hostsim/checks/call_log.h"
#include "hostsim/checks/fault_plan.h"
#include "hostsim/checks/ledger.h"
#include "hostsim/files/memory_files.h"
#include "hostsim/objects/handles.h"
#include "hostsim/objects/objects.h"
#include "hostsim/values/integer_record.h"
#include "hostsim/values/symbols.h"
#include "hostsim/values/values.h"

namespace hostsim {

struct HostState {
  explicit HostState(bool lean) : lean(lean), handles(ledger, lean) { log.enable(!lean); }

  // The lean host does what a real host does and no more (see Host).
  const bool lean;
  // Every host operation called, AddRef and Release included.
  uint64_t calls = 0;
  FaultPlan faults;
  CallLog log;
  Ledger ledger;
  Symbols symbols;
  Handles handles;
  ValueStore values{ledger, handles};
  IntegerRecord lastInteger;
  MemoryFiles memoryFiles;
  Objects objects;  // declared last: its streams may still write at tear-down
};

}  // namespace hostsim
