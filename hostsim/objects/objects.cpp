#include "hostsim/objects/objects.h"

#include "host/ids.h"
#include "hostsim/checks/log_format.h"
#include "hostsim/host_state.h"

namespace hostsim {
namespace {

// Dead objects kept to recognise late calls; older ones are freed.
constexpr size_t kDeadKept = 256;

}  // namespace

ObjectCore::ObjectCore(HostState& state, std::string kind, std::string name, bool madePerOperation,
                       const Guid* ownInterfaceId)
    : state_(state),
      log_(state.log),
      calls_(state.calls),
      faults_(state.faults),
      kind_(std::move(kind)),
      name_(std::move(name)),
      madePerOperation_(madePerOperation),
      ownInterfaceId_(ownInterfaceId) {
  if (madePerOperation_) {
    references_ = 1;
    state_.ledger.addReference(name_, 1);
  }
}

void ObjectCore::log(std::string_view op, const std::string& args) {
  std::string line;
  line.reserve(kind_.size() + op.size() + args.size() + 3);
  line.append(kind_).append(".").append(op).append("(").append(args).append(")");
  state_.log.add(std::move(line));
}

void ObjectCore::logQuietly(std::string_view op) noexcept {
  ++calls_;
  try {
    if (log_.enabled()) log(op, std::string());
  } catch (const std::bad_alloc&) {
    // The line is lost; the count is kept.
  }
}

void ObjectCore::misuse(std::string_view what) {
  state_.ledger.misuse(name_ + ": " + std::string(what));
}

ObjectCore::Gate ObjectCore::gate(std::string_view op) {
  if (dead_) {
    misuse(std::string(op) + " after its last Release");
    return {true, true, kStatusFailed};
  }
  const Fault* fault = state_.faults.onCall(kind_, op);
  if (fault == nullptr) return {false, false, kStatusOk};
  return {fault->handOutNull, true, fault->status};
}

bool ObjectCore::isLiveValue(const HostValue* value, std::string_view op) {
  if (value != nullptr && state_.values.isLive(*value)) return true;
  misuse(std::string(op) +
         (value == nullptr ? " without a value" : " of a record that is no live value"));
  return false;
}

// One lookup of the slot answers the common case, a live counted value;
// only a record without data is asked the whole question of liveness.
ValueData* ObjectCore::typedValue(const HostValue* value, ValueType type, std::string_view op) {
  ValueData* data = value != nullptr ? state_.values.data(*value) : nullptr;
  if (data == nullptr) {
    isLiveValue(value, op);  // a live record without data is no misuse, only no match
    return nullptr;
  }
  return data->type == type ? data : nullptr;
}

HostStatus ObjectCore::queryInterface(const Guid* iid, void** object, void* self) {
  return operation(
      "QueryInterface", [&] { return GuidName(iid); },
      Place<void*>{object, nullptr, "a place for the object"},
      [&](const Gate& g) {
        if (iid == nullptr || ownInterfaceId_ == nullptr || !(*iid == *ownInterfaceId_)) {
          return g.faulted ? g.status : kStatusNoInterface;
        }
        takeReferenceFor();
        *object = self;
        return kStatusOk;
      });
}

void ObjectCore::takeReferenceFor() {
  ++references_;
  state_.ledger.addReference(name_, 1);
}

// AddRef and Release answer counts and cannot fail; out of memory costs
// at most their log line.
uint32_t ObjectCore::addRef() {
  logQuietly("AddRef");
  if (dead_) {
    misuse("AddRef after its last Release");
    return 0;
  }
  ++references_;
  state_.ledger.addReference(name_, 1);
  // The host's own reference keeps a long-lived object alive.
  return static_cast<uint32_t>(madePerOperation_ ? references_ : references_ + 1);
}

uint32_t ObjectCore::release() {
  logQuietly("Release");
  if (dead_ || references_ == 0) {
    misuse("Release without a reference");
    return 0;
  }
  --references_;
  state_.ledger.addReference(name_, -1);
  if (!madePerOperation_) return static_cast<uint32_t>(references_ + 1);
  if (references_ == 0) {
    dead_ = true;
    lastReleased();
    state_.objects.retire(this);
  }
  return static_cast<uint32_t>(references_);
}

void Objects::adopt(std::unique_ptr<ObjectCore> object) {
  const ObjectCore* key = object.get();
  live_[key] = std::move(object);
}

void Objects::retire(ObjectCore* object) {
  auto it = live_.find(object);
  if (it == live_.end()) return;
  dead_.push_back(std::move(it->second));
  live_.erase(it);
  if (dead_.size() > kDeadKept) dead_.pop_front();
}

void Objects::clear() {
  live_.clear();
  dead_.clear();
}

}  // namespace hostsim
