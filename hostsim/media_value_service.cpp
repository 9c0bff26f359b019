/*
 * Passes memory handles between callers and the two value types that wrap one. Reading differs by
 * type: a type 20 value gives out the very handle it holds, a type 5 value a fresh copy. Making is
 * the same for both, through makeFromHandle, which puts the caller's handle into the new value
 * without copying and marks it as owned.
 */
#include "hostsim/media_value_service.h"

#include "host/ids.h"
#include "hostsim/host_state.h"
#include "hostsim/log_format.h"

namespace hostsim {

MediaValueService::MediaValueService(HostState& state)
    : HostObject(state, "media", "media", false, &kHostMediaValueInterfaceId) {}

// The caller gets the value's own handle, still marked as owned by the value, so writing to its
// bytes changes the value too.
HostStatus MediaValueService::GetType20Handle(const HostValue* value, HostHandle* handle) {
  const Gate g = enter("GetType20Handle", [&] { return valueArgument(state_, value); });
  if (handle == nullptr) {
    misuse("GetType20Handle without a place for the handle");
    return kStatusFailed;
  }
  *handle = nullptr;
  if (g.refused) return g.status;
  const ValueData* data = typedValue(value, kTypeHandle20, "GetType20Handle");
  if (data == nullptr) return kStatusFailed;
  *handle = data->handle;
  return g.status;
}

HostStatus MediaValueService::GetType5Handle(const HostValue* value, HostHandle* handle) {
  const Gate g = enter("GetType5Handle", [&] { return valueArgument(state_, value); });
  if (handle == nullptr) {
    misuse("GetType5Handle without a place for the handle");
    return kStatusFailed;
  }
  *handle = nullptr;
  if (g.refused) return g.status;
  const ValueData* data = typedValue(value, kTypeHandle5, "GetType5Handle");
  if (data == nullptr) return kStatusFailed;
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // Finds the bytes inside the value's handle without copying them; the copy is made by
  // allocateCopy.
  state_.handles.peek(data->handle, &bytes, &size);
  *handle = state_.handles.allocateCopy(bytes, size);
  // Without this test a failed copy would return the gate's status together with a null handle.
  if (*handle == nullptr) return kStatusOutOfMemory;
  return g.status;
}

// On success the value owns the handle; after a failure it still belongs to the caller.
HostStatus MediaValueService::makeFromHandle(const char* op, ValueType type, HostHandle handle,
                                             HostValue* value) {
  const Gate g = enter(op, [&] {
    const uint8_t* bytes;
    uint32_t size;
    // The size is read only when peek succeeds, so neither variable needs a starting value.
    return state_.handles.peek(handle, &bytes, &size) ? std::to_string(size)
                                                      : std::string("no handle");
  });
  if (value == nullptr) {
    misuse(std::string(op) + " without a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  if (!state_.handles.isLive(handle)) {
    misuse(std::string(op) +
           (handle == nullptr ? " of a null handle" : " of a freed or unknown handle"));
    return kStatusFailed;
  }
  // A handle has one owning value at most. A second value over it would share its bytes and its
  // lifetime with the first.
  if (state_.handles.ownedByValue(handle)) {
    misuse(std::string(op) + " of a handle that another value owns");
    return kStatusFailed;
  }
  ValueData* data;
  *value = state_.values.make(type, &data);
  // The value is made without a handle, so it is attached here and then marked, which makes a
  // second attempt with the same handle fail above.
  data->handle = handle;
  state_.handles.setOwnedByValue(handle, true);
  return g.status;
}

HostStatus MediaValueService::MakeType20ValueFromHandle(HostHandle handle, HostValue* value) {
  return makeFromHandle("MakeType20ValueFromHandle", kTypeHandle20, handle, value);
}

HostStatus MediaValueService::MakeType5ValueFromHandle(HostHandle handle, HostValue* value) {
  return makeFromHandle("MakeType5ValueFromHandle", kTypeHandle5, handle, value);
}

}  // namespace hostsim
