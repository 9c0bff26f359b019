/*
 * Puts one simulated host together and gives a test or program its handles on it. HostImpl owns a
 * single HostState, and the services and host objects are built on that state, so a value made
 * through one service is known to the others. The callback object receives a table of the services
 * by interface id, and the xtra object receives the callback and the allocator. The Host methods
 * are mostly thin forwards to these members, with a few that read or build values directly in the
 * shared state.
 */
#include "hostsim/host.h"

#include "host/ids.h"
#include "hostsim/host_state.h"
#include "hostsim/objects/host_objects.h"
#include "hostsim/services/list_service.h"
#include "hostsim/services/media_value_service.h"
#include "hostsim/services/memory_service.h"
#include "hostsim/services/misc_value_service.h"
#include "hostsim/services/number_value_services.h"
#include "hostsim/services/value_service.h"
#include "hostsim/values/state_values.h"

namespace hostsim {
namespace {

// Applies to values and to memory handles separately, so a report can name five of each.
constexpr size_t kLeaksNamed = 5;
constexpr size_t kLeakTextLimit = 60;

// The object goes in twice, first as a pointer to exactly the given interface, because a base
// class may lie at another address than the object itself. The entry keeps the address of the id,
// which must therefore outlive it.
template <class Interface, class Service>
ServiceEntry ServiceEntryFor(const Guid& id, Service& object) {
  return {&id, static_cast<Interface*>(&object), &object};
}

}  // namespace

// Members are built in the order they are declared and destroyed in reverse, whatever the order of
// the constructor's list. The state therefore stands first, and the callback and xtra objects
// stand after the members whose addresses they are given.
class HostImpl {
 public:
  explicit HostImpl(HostMode mode)
      : state(mode == HostMode::kLean),
        callback(state,
                 {ServiceEntryFor<HostUtilsInterface>(kHostUtilsInterfaceId, utils),
                  ServiceEntryFor<HostMiscValueInterface>(kHostMiscValueInterfaceId, misc),
                  ServiceEntryFor<HostMediaValueInterface>(kHostMediaValueInterfaceId, media),
                  ServiceEntryFor<HostValueInterface>(kHostValueInterfaceId, value),
                  ServiceEntryFor<HostListInterface>(kHostListInterfaceId, list),
                  ServiceEntryFor<HostMemoryInterface>(kHostMemoryInterfaceId, memory),
                  ServiceEntryFor<HostDoubleValueInterface>(kHostDoubleValueInterfaceId, doubles),
                  ServiceEntryFor<HostLongValueInterface>(kHostLongValueInterfaceId, longs)}),
        xtra(state, &callback, &allocator) {
    // The lambda holds this object's address, so a HostImpl must stay where it was built; Host
    // keeps it behind a unique_ptr.
    state.ledger.setLeakDescriber([this] { return describeLeaks(); });
  }

  // Only what came to life after the ledger's baseline is listed. Seven live values give five
  // lines and then "... and 2 more values"; exactly five give no closing line.
  std::vector<std::string> describeLeaks() const {
    std::vector<std::string> lines;
    const std::vector<HostValue> live = state.values.liveSince(state.ledger.baselineStamp());
    for (size_t i = 0; i < live.size(); ++i) {
      if (i == kLeaksNamed) {
        lines.push_back("... and " + std::to_string(live.size() - kLeaksNamed) + " more values");
        break;
      }
      lines.push_back("live value: " + PrintValueText(state, live[i], kLeakTextLimit));
    }
    for (std::string& line :
         state.handles.describeLive(state.ledger.baselineStamp(), kLeaksNamed)) {
      lines.push_back(std::move(line));
    }
    return lines;
  }

  HostState state;
  // Declared ahead of the registry object, which is built on it; registryEntries shows this same
  // vector.
  std::vector<RegistryEntry> entries;
  ValueService value{state};
  ListService list{state};
  MemoryService memory{state};
  MiscValueService misc{state};
  MediaValueService media{state};
  DoubleValueService doubles{state};
  LongValueService longs{state};
  UtilsService utils{state};
  AllocatorObject allocator{state};
  CallbackObject callback;
  RegistryObject registry{state, entries};
  XtraObject xtra;
};

Host::Host(HostMode mode) : impl_(std::make_unique<HostImpl>(mode)) {}
// Defined here because unique_ptr needs the complete HostImpl to delete it.
Host::~Host() = default;

XtraInstance* Host::xtra() { return &impl_->xtra; }
HostAllocator* Host::allocator() { return &impl_->allocator; }
HostCallback* Host::callback() { return &impl_->callback; }
HostRegistry* Host::registry() { return &impl_->registry; }
HostDictionary* Host::xtraDictionary() { return impl_->registry.xtraDictionary(); }
const std::vector<RegistryEntry>& Host::registryEntries() const { return impl_->entries; }

HostValueInterface* Host::values() { return &impl_->value; }
HostListInterface* Host::lists() { return &impl_->list; }
HostMode Host::mode() const { return impl_->state.lean ? HostMode::kLean : HostMode::kStrict; }
HostMemoryInterface* Host::memory() { return &impl_->memory; }
HostMiscValueInterface* Host::miscValues() { return &impl_->misc; }
HostMediaValueInterface* Host::mediaValues() { return &impl_->media; }
HostDoubleValueInterface* Host::doubleValues() { return &impl_->doubles; }
HostLongValueInterface* Host::longValues() { return &impl_->longs; }

FaultPlan& Host::faults() { return impl_->state.faults; }
CallLog& Host::log() { return impl_->state.log; }
Ledger& Host::ledger() { return impl_->state.ledger; }
const IntegerRecord& Host::lastIntegerMade() const { return impl_->state.lastInteger; }
uint64_t Host::calls() const { return impl_->state.calls; }

// Without bytes the path is served as a file that does not exist. A stream chooses between memory
// and disk when it is opened, so the path has to be served before that.
bool Host::serveFromMemory(const std::string& path, std::optional<std::string> bytes) {
  return impl_->state.memoryFiles.Serve(path, std::move(bytes));
}

std::optional<std::string> Host::takeMemoryFile(const std::string& path) {
  return impl_->state.memoryFiles.Take(path);
}

HostValue Host::parse(std::string_view text, valuetext::ZeroBytes zeroBytes, size_t maxLists) {
  return ParseValueText(impl_->state, text, zeroBytes, maxLists);
}

std::string Host::print(const HostValue& value) { return PrintValueText(impl_->state, value); }

bool Host::equal(const HostValue& a, const HostValue& b) { return ValuesEqual(impl_->state, a, b); }

void Host::release(const HostValue& value) { impl_->state.values.release(value, "Host::release"); }

// The view is taken with its length, so a zero byte inside does not end the string. The caller
// owns the value and gives it back with release.
HostValue Host::makeString(std::string_view bytes) {
  ValueData* data;
  const HostValue value = impl_->state.values.make(kTypeString, &data);
  data->bytes = bytes;
  return value;
}

// An empty string value answers an empty text; nullopt means that the value is no string or has no
// data.
std::optional<std::string> Host::stringOf(const HostValue& value) {
  const ValueData* data = impl_->state.values.data(value);
  if (data == nullptr || data->type != kTypeString) return std::nullopt;
  return data->bytes;
}

// An integer lives in the value itself, so no lookup is needed. The cast restores the sign: a
// payload of 0xFFFFFFFF is -1.
std::optional<int32_t> Host::integerOf(const HostValue& value) const {
  if (value.tag != kIntegerTag) return std::nullopt;
  return static_cast<int32_t>(value.payload);
}

HostValue Host::makeOpaque(uint32_t typeCode) { return impl_->state.values.make(typeCode); }

void Host::clearList(HostValue& list) {
  ValueData* data = impl_->state.values.data(list);
  if (data == nullptr || (data->type != kTypeList && data->type != kTypePropList)) return;
  std::vector<HostValue> items;
  // The items leave the list before any is released, so the list is already empty if a release
  // comes back to it, and the loop walks a vector nobody else can change. The list value itself
  // stays alive.
  items.swap(data->items);
  for (const HostValue& item : items) impl_->state.values.release(item, "Host::clearList");
}

void Host::setSymbolNumbering(SymbolNumbering numbering) {
  impl_->state.symbols.setNumbering(numbering);
}

void Host::setMemoryLimit(uint64_t bytes) { impl_->state.handles.setLimit(bytes); }
uint64_t Host::memoryPeak() const { return impl_->state.handles.peakBytes(); }
void Host::resetMemoryPeak() { impl_->state.handles.resetPeak(); }
uint64_t Host::memoryLimit() const { return impl_->state.handles.limit(); }

const std::optional<MemoryRefusal>& Host::lastMemoryRefusal() const {
  return impl_->state.handles.lastRefusal();
}

void Host::forgetMemoryRefusal() { impl_->state.handles.forgetRefusal(); }

// Empty when no refusal is remembered, either because none happened or because it was forgotten.
std::string Host::memoryRefusalText() const {
  const std::optional<MemoryRefusal>& refusal = lastMemoryRefusal();
  if (!refusal) return {};
  // Where the limit came from, when it is still the rule's.
  MemoryLimit rule = impl_->state.lean ? LeanMemoryLimit()
                                       : MemoryLimit{kStrictMemoryLimit, "the strict host's", {}};
  // The rule is worked out again from the mode, not read from the handles, since setMemoryLimit
  // may have put another limit in its place.
  return ExplainRefusal(*refusal, rule);
}

}  // namespace hostsim
