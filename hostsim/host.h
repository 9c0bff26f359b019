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
#include <optional>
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
#include "hostsim/checks/call_log.h"
#include "hostsim/checks/fault_plan.h"
#include "hostsim/checks/ledger.h"
#include "hostsim/memory_limit.h"
#include "hostsim/objects/registry_entry.h"
#include "hostsim/values/integer_record.h"
#include "hostsim/values/symbols.h"
#include "valuetext/parse_error.h"
#include "valuetext/value_text.h"

namespace hostsim {

class HostImpl;

enum class HostMode {
  // For tests and the command: fresh and freed blocks filled with marker
  // bytes, handles that move on every resize, the call log on.
  kStrict,
  // For benchmarks: what a real host does and no more. No marker bytes,
  // resizes in place where the system can, no call log, no text built for
  // a call while nothing is armed. Faults, the ledger and the count of
  // calls still work.
  kLean,
};

class Host {
 public:
  explicit Host(HostMode mode = HostMode::kStrict);
  ~Host();
  HostMode mode() const;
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
  // Calls through them are logged and may meet armed faults like the
  // module's own.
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
  // The last integer the value service made, kept whether or not the log
  // is on (hostsim/values/integer_record.h).
  const IntegerRecord& lastIntegerMade() const;
  // Host operations called so far, AddRef and Release included; counted
  // in either mode.
  uint64_t calls() const;

  // The helpers below are the host's own: they are not logged and meet no
  // faults.

  // Lingo literal text (UTF-8) to a value holding one reference, and back.
  // parse throws valuetext::ParseError on bad text; print gives one line (see
  // valuetext/value_text.h for the notation).
  HostValue parse(std::string_view text,
                  valuetext::ZeroBytes zeroBytes = valuetext::ZeroBytes::kAllowed,
                  size_t maxLists = valuetext::kAnyNesting);
  std::string print(const HostValue& value);
  // Deep equality: same type code, same contents (floats compared by bits).
  bool equal(const HostValue& a, const HostValue& b);
  // Gives back a reference that parse or a make operation handed out.
  void release(const HostValue& value);

  // A string of Windows-1252 bytes, holding one reference.
  HostValue makeString(std::string_view bytes);
  // The Windows-1252 bytes of a string value; nothing for any other value.
  std::optional<std::string> stringOf(const HostValue& value);
  // The number of an integer value; nothing for any other value.
  std::optional<int32_t> integerOf(const HostValue& value) const;
  // A value of a type code that the host cannot describe further
  // (4, 13, 14, 15, 21 and above), for tests.
  HostValue makeOpaque(uint32_t typeCode);
  // Gives back every entry of a list or property list, leaving it empty:
  // breaks a list that holds itself, which could never die otherwise.
  void clearList(HostValue& list);

  // Serves the file of `path` (the module's path text, Windows-1252) from
  // memory (hostsim/files/memory_files.h): a file of `bytes`, or none without
  // them, which a save then creates. False where the platform cannot.
  bool serveFromMemory(const std::string& path, std::optional<std::string> bytes);
  // The bytes of a file served from memory, handed over; nothing when no
  // file is there.
  std::optional<std::string> takeMemoryFile(const std::string& path);

  // How symbols are numbered (hostsim/values/symbols.h): one after another
  // unless changed. Changing it renumbers the symbols made already.
  void setSymbolNumbering(SymbolNumbering numbering);

  // New handles and allocations stay within this many bytes together
  // (hostsim/memory_limit.h: 256 MiB on the strict host, from the machine
  // on the lean one, unless changed); beyond it they are refused with null.
  void setMemoryLimit(uint64_t bytes);
  uint64_t memoryLimit() const;
  // The last handle refused, over the limit or by the system, since the
  // host began or forgetMemoryRefusal; and what the host says of it, with
  // the limit in force and how to change it. Empty without one.
  const std::optional<MemoryRefusal>& lastMemoryRefusal() const;
  void forgetMemoryRefusal();
  std::string memoryRefusalText() const;
  // The most bytes that live handles held at once since resetMemoryPeak
  // (or since the host began).
  uint64_t memoryPeak() const;
  void resetMemoryPeak();

 private:
  std::unique_ptr<HostImpl> impl_;
};

}  // namespace hostsim
