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
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/status.h"

namespace hostsim {

struct Fault {
  // What a failing status-returning operation answers. Operations that
  // return a number instead of a status (file2.Exists, list.CountEntries,
  // memory.HandleSize, memory.ResizeHandle) answer this number instead;
  // arm them with 0 for "no", "empty" or "failed".
  HostStatus status = kStatusFailed;
  // For operations that hand out an object, a handle, memory or a pointer:
  // hand out null (true), or hand out the object as usual but still answer
  // `status` (false, the "nonzero status with a stored service" case).
  bool handOutNull = true;
};

class FaultPlan {
 public:
  // Fails the k-th call (1 = the next one) of op counted from this moment.
  void failOn(const std::string& op, int k, Fault fault = {});
  // Fails every call of op from now on.
  void failAlways(const std::string& op, Fault fault = {});
  void clear();

  // Called by every host operation: counts the call and answers the fault
  // to apply, if any.
  const Fault* onCall(const std::string& op);

 private:
  struct Armed {
    int remaining;  // calls until the failing one; 0 means every call
    bool always;
    Fault fault;
  };
  std::multimap<std::string, Armed> armed_;
};

}  // namespace hostsim
