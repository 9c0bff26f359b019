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
#include <string>
#include <string_view>

#include "host/call_convention.h"
#include "host/guid.h"
#include "host/status.h"
#include "host/value.h"
#include "host/value_types.h"
#include "hostsim/call_log.h"
#include "hostsim/fault_plan.h"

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
  // Logs "kind.op(args())" and decides how the operation goes.
  // Inline while nothing is logged or armed: a host call in a benchmark
  // then costs little more than its work.
  template <class Args>
  Gate enter(std::string_view op, Args&& args) {
    if (log_.enabled()) log(op, args());
    if (!dead_ && faults_.idle()) return {false, false, kStatusOk};
    return gate(op);
  }
  Gate enter(std::string_view op) {
    if (log_.enabled()) log(op, std::string());
    if (!dead_ && faults_.idle()) return {false, false, kStatusOk};
    return gate(op);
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
  Gate gate(std::string_view op);

  const CallLog& log_;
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
