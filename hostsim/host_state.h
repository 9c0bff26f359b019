// What every host object shares: the fault plan, the call log, the
// ledger, the symbols, handles and values, and the objects made for one
// operation (file2, pathname, file, stream).
#pragma once

#include "hostsim/call_log.h"
#include "hostsim/fault_plan.h"
#include "hostsim/handles.h"
#include "hostsim/integer_record.h"
#include "hostsim/ledger.h"
#include "hostsim/memory_files.h"
#include "hostsim/objects.h"
#include "hostsim/symbols.h"
#include "hostsim/values.h"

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
