// Fault injection: make any operation of any host object fail on its k-th
// call from now on, or on every call.
//
// Operations are named "<object>.<Operation>", the same strings the call
// log uses: "allocator.Allocate", "callback.QueryInterface",
// "callback.CreateInstance", "registry.AddRegistryEntry", "dictionary.Put",
// "value.GetValueType", "list.GetEntry", "memory.NewHandle",
// "memory.ResizeHandle", "misc.GetType12Value", "media.GetType5Handle",
// "double.GetType19Value", "long.GetType18Value", "file2.Prepare",
// "pathname.Check", "stream.Write", "stream.SetPosition", ...
//
// Every operation consults the plan except AddRef and Release, which
// answer counts and cannot fail; allocator.Free, which answers nothing,
// frees in any case.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/status.h"

namespace hostsim {

struct Fault {
  // What a failing status-returning operation answers. Operations that
  // return a number instead of a status (file2.Exists, list.CountEntries,
  // memory.HandleSize) answer this number instead; arm them with 0 for
  // "no" or "empty". memory.ResizeHandle, which answers nonzero on success,
  // answers 0 under any fault and leaves the handle as it was.
  HostStatus status = kStatusFailed;
  // true: the operation does nothing; whatever it would hand out (an
  // object, a handle, memory, a pointer, a value) is handed out as null
  // (VOID for values). false: the operation does its work as usual and
  // still answers `status` (the "nonzero status with a stored service"
  // case). stream.Close closes the stream either way.
  bool handOutNull = true;
};

class FaultPlan {
 public:
  // Fails the k-th call (1 = the next one) of op counted from this moment.
  void failOn(const std::string& op, int k, Fault fault = {});
  // Fails every call of op from now on.
  void failAlways(const std::string& op, Fault fault = {});
  void clear();
  // True while nothing is armed.
  bool idle() const { return armed_.empty(); }

  // Called by every host operation: counts the call and answers the fault
  // to apply, if any. The answer stays valid until the next call.
  const Fault* onCall(std::string_view op);
  // The same for "<object>.<operation>", cheap while nothing is armed.
  const Fault* onCall(std::string_view object, std::string_view operation);

 private:
  struct Armed {
    int remaining;  // calls until the failing one; 0 means every call
    bool always;
    Fault fault;
  };
  std::multimap<std::string, Armed, std::less<>> armed_;
  Fault fired_;
};

}  // namespace hostsim
