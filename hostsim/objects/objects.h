// The host objects and their reference counts.
//
// ObjectCore is what every host object has: a kind ("stream"), a name in
// the ledger ("stream#3" for objects made for one operation, the kind for
// the host's long-lived services), a count of the references that callers
// hold, and the gate that every operation passes: it writes the call-log
// line, refuses a dead object, and applies an armed fault.
//
// Objects made for one operation die with their last Release. The host
// keeps the dead ones a while, so that a late call on one is reported as a
// misuse instead of reaching freed memory.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "host/call_convention.h"
#include "host/guid.h"
#include "host/status.h"
#include "host/value.h"
#include "host/value_types.h"
#include "hostsim/checks/call_log.h"
#include "hostsim/checks/fault_plan.h"

namespace hostsim {

struct HostState;
struct ValueData;

class ObjectCore {
 public:
  ObjectCore(HostState& state, std::string kind, std::string name, bool madePerOperation,
             const Guid* ownInterfaceId);
  virtual ~ObjectCore() = default;
  ObjectCore(const ObjectCore&) = delete;
  ObjectCore& operator=(const ObjectCore&) = delete;

  const std::string& kind() const { return kind_; }
  const std::string& name() const { return name_; }
  bool dead() const { return dead_; }
  int64_t references() const { return references_; }
  // A reference taken by the host for a caller (a service handed out by
  // the callback): counted like AddRef, but not logged.
  void takeReferenceFor();

 protected:
  struct Gate {
    bool refused;  // do nothing; hand out null
    bool faulted;  // a fault was applied: answer `status`
    HostStatus status;
  };

  // An operation's out-parameter. It is looked for before anything else
  // (a missing one, or a missing input the operation needs, is a misuse
  // and a failure) and set to `none` first, so that a refused or failed
  // call hands out nothing.
  template <class T>
  struct Place {
    T* at;
    T none;
    const char* missing;        // "a place for the list", for the misuse
    bool inputsPresent = true;  // false: a pointer argument is missing
  };

  // The preamble of every host operation that answers a status, written
  // once: the call is logged; a missing place or input is a misuse; the
  // place is cleared; a dead object or an armed fault that refuses the
  // call answers the fault's status; otherwise `work(gate)` runs, and its
  // own failure status stands while its success becomes the fault's status
  // (a fault that lets the work run). Running out of memory anywhere in it
  // answers kStatusOutOfMemory with the place cleared: a real host answers
  // a status and never throws into a module.
  template <class Args, class Work>
  HostStatus operation(std::string_view op, Args&& args, Work&& work) noexcept {
    return operation(op, args, Place<int>{nullptr, 0, nullptr}, work);
  }
  template <class Args, class T, class Work>
  HostStatus operation(std::string_view op, Args&& args, Place<T> place, Work&& work) noexcept {
    try {
      const Gate g = enter(op, args);
      if ((place.missing != nullptr && place.at == nullptr) || !place.inputsPresent) {
        misuse(std::string(op) + " without " + place.missing);
        return kStatusFailed;
      }
      if (place.at != nullptr) *place.at = place.none;
      if (g.refused) return g.status;
      const HostStatus done = work(g);
      return done == kStatusOk ? g.status : done;
    } catch (const std::bad_alloc&) {
      if (place.at != nullptr) *place.at = place.none;
      return kStatusOutOfMemory;
    }
  }

  // The same for an operation that hands out a pointer (memory, a handle,
  // a block) instead of a status: null when refused or out of memory.
  template <class T, class Args, class Work>
  T* handingOut(std::string_view op, Args&& args, Work&& work) noexcept {
    try {
      const Gate g = enter(op, args);
      if (g.refused) return nullptr;
      return work();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  // The same for an operation that answers a number instead of a status:
  // an applied fault answers `faultAnswer`, or its status when that is
  // unset; out of memory answers `outOfMemory`.
  template <class Args, class Work>
  int32_t counting(std::string_view op, Args&& args, std::optional<int32_t> faultAnswer,
                   int32_t outOfMemory, Work&& work) noexcept {
    try {
      const Gate g = enter(op, args);
      if (g.faulted) return faultAnswer.value_or(g.status);
      return work();
    } catch (const std::bad_alloc&) {
      return outOfMemory;
    }
  }

  // Logs "kind.op(args())" and decides how the operation goes.
  // Inline while nothing is logged or armed: a host call in a benchmark
  // then costs little more than its work.
  template <class Args>
  Gate enter(std::string_view op, Args&& args) {
    ++calls_;
    if (log_.enabled()) logOrSkip(op, args);
    if (!dead_ && faults_.idle()) return {false, false, kStatusOk};
    return gate(op);
  }
  static std::string noArguments() { return {}; }
  // The log is the tests' record: a machine out of memory loses the line,
  // never the call's work (a release must still release).
  template <class Args>
  void logOrSkip(std::string_view op, Args&& args) noexcept {
    try {
      log(op, args());
    } catch (const std::bad_alloc&) {
    }
  }
  void misuse(std::string_view what);
  // The data of a live counted value of `type`; null for anything else. A
  // record that is no live value is also reported as a misuse of `op`.
  ValueData* typedValue(const HostValue* value, ValueType type, std::string_view op);
  // False, reporting a misuse of `op`, for a record that is no live value.
  bool isLiveValue(const HostValue* value, std::string_view op);

  HostStatus queryInterface(const Guid* iid, void** object, void* self);
  uint32_t addRef();
  uint32_t release();
  // Called when an object made for one operation loses its last reference.
  virtual void lastReleased() {}

  HostState& state_;

 private:
  void log(std::string_view op, const std::string& args);
  void logQuietly(std::string_view op) noexcept;
  Gate gate(std::string_view op);

  const CallLog& log_;
  uint64_t& calls_;
  FaultPlan& faults_;
  std::string kind_;
  std::string name_;
  bool madePerOperation_;
  const Guid* ownInterfaceId_;
  int64_t references_ = 0;
  bool dead_ = false;
};

// A host object implementing Interface.
template <class Interface>
class HostObject : public Interface, public ObjectCore {
 public:
  using ObjectCore::ObjectCore;
  HostStatus SBX_CALL QueryInterface(const Guid* iid, void** object) override {
    return queryInterface(iid, object, static_cast<Interface*>(this));
  }
  uint32_t SBX_CALL AddRef() override { return addRef(); }
  uint32_t SBX_CALL Release() override { return release(); }
};

// Owns the objects made for one operation, alive and recently dead.
class Objects {
 public:
  // Makes an object holding one reference for its caller. T's constructor
  // takes (HostState&, std::string name, args...) and passes
  // madePerOperation = true to ObjectCore.
  template <class T, class... Args>
  T* make(HostState& state, const std::string& kind, Args&&... args) {
    const std::string name = kind + "#" + std::to_string(++made_[kind]);
    auto object = std::make_unique<T>(state, name, std::forward<Args>(args)...);
    T* raw = object.get();
    adopt(std::move(object));
    return raw;
  }
  void retire(ObjectCore* object);
  void clear();
  // Objects made for one operation that still have a reference.
  size_t liveCount() const { return live_.size(); }

 private:
  void adopt(std::unique_ptr<ObjectCore> object);

  std::map<std::string, int> made_;
  std::map<const ObjectCore*, std::unique_ptr<ObjectCore>> live_;
  std::deque<std::unique_ptr<ObjectCore>> dead_;
};

}  // namespace hostsim
