// The reference host: a stand-in for the authoring host that implements
// every host object and service the module uses, over the real file
// system, with fault injection, a call log and leak accounting.
//
// A test reads like: make a Host, arm a fault, run one Lingo call through
// Call, look at the result, the call log and the file's bytes, and let the
// fixture check the ledger.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/allocator.h"
#include "host/callback.h"
#include "host/double_value_interface.h"
#include "host/list_interface.h"
#include "host/long_value_interface.h"
#include "host/media_value_interface.h"
#include "host/memory_interface.h"
#include "host/misc_value_interface.h"
#include "host/registry.h"
#include "host/value_interface.h"
#include "host/xtra_instance.h"
#include "hostsim/call_log.h"
#include "hostsim/fault_plan.h"
#include "hostsim/ledger.h"

namespace hostsim {

class HostImpl;

// One entry that Register put into the registry.
struct RegistryEntry {
  Guid classId;
  Guid interfaceId;
  int32_t entryType;
  std::string key;
  std::vector<uint8_t> data;  // the bytes that were put: 4 for type 3, the text and its zero for type 9
  int32_t size;
};

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The objects a real host hands to the module.
  XtraInstance* xtra();
  HostAllocator* allocator();
  HostCallback* callback();
  HostRegistry* registry();
  HostDictionary* xtraDictionary();
  const std::vector<RegistryEntry>& registryEntries() const;

  // The services, for tests and the command to build and look at values.
  HostValueInterface* values();
  HostListInterface* lists();
  HostMemoryInterface* memory();
  HostMiscValueInterface* miscValues();
  HostMediaValueInterface* mediaValues();
  HostDoubleValueInterface* doubleValues();
  HostLongValueInterface* longValues();

  FaultPlan& faults();
  CallLog& log();
  Ledger& ledger();

  // Lingo literal text (UTF-8) to a value holding one reference, and back.
  // parse throws ParseError on bad text; print gives one line.
  HostValue parse(std::string_view text);
  std::string print(const HostValue& value);
  // Deep equality: same type code, same contents (floats compared by bits).
  bool equal(const HostValue& a, const HostValue& b);
  // Gives back a reference that parse or a make operation handed out.
  void release(HostValue& value);

  // A value of a type code that the host cannot describe further
  // (4, 13, 14, 15, 21 and above), for tests.
  HostValue makeOpaque(uint32_t typeCode);

  // The system directory that the module sees (for the preferences folder);
  // empty means "use the platform's". Tests point it at a temporary folder.
  // (The module asks the operating system itself; this only informs tests.)

 private:
  std::unique_ptr<HostImpl> impl_;
};

}  // namespace hostsim
