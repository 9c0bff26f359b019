/*
 * Moves handles into and out of media values of two types. Making a value hands the handle over to
 * it and marks it as owned in state_.handles, so a second value cannot be made from the same
 * handle. Reading differs by type: one getter gives out the value's own handle, the other a fresh
 * copy.
 */
#include "hostsim/services/media_value_service.h"

#include "host/ids.h"
#include "hostsim/checks/log_format.h"
#include "hostsim/host_state.h"

namespace hostsim {

MediaValueService::MediaValueService(HostState& state)
    : HostObject(state, "media", "media", false, &kHostMediaValueInterfaceId) {}

HostStatus MediaValueService::GetType20Handle(const HostValue* value, HostHandle* handle) {
  return operation(
      "GetType20Handle", [&] { return ValueArgument(state_, value); },
      Place<HostHandle>{handle, nullptr, "a place for the handle"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, kTypeHandle20, "GetType20Handle");
        // A live value of another type fails without a misuse; typedValue reports just records
        // that are not live.
        if (data == nullptr) return kStatusFailed;
        *handle = data->handle;
        // No copy is made: the value still holds this handle, and while it is marked as owned
        // makeFromHandle refuses it.
        return kStatusOk;
      });
}

HostStatus MediaValueService::GetType5Handle(const HostValue* value, HostHandle* handle) {
  return operation(
      "GetType5Handle", [&] { return ValueArgument(state_, value); },
      Place<HostHandle>{handle, nullptr, "a place for the handle"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, kTypeHandle5, "GetType5Handle");
        if (data == nullptr) return kStatusFailed;
        // Set beforehand so that allocateCopy gets defined arguments even if peek fills in
        // nothing.
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        state_.handles.peek(data->handle, &bytes, &size);
        *handle = state_.handles.allocateCopy(bytes, size);
        // A null copy is answered as out of memory; otherwise the caller has a handle separate
        // from the value's.
        return *handle == nullptr ? kStatusOutOfMemory : kStatusOk;
      });
}

HostStatus MediaValueService::makeFromHandle(const char* op, ValueType type, HostHandle handle,
                                             HostValue* value) {
  // Logs the size of the block instead of the handle, and copes with a bad handle because it runs
  // before the checks below.
  const auto args = [&] {
    const uint8_t* bytes;
    uint32_t size;
    return state_.handles.peek(handle, &bytes, &size) ? std::to_string(size)
                                                      : std::string("no handle");
  };
  return operation(
      op, args, Place<HostValue>{value, kVoidValue, "a place for the value"}, [&](const Gate&) {
        if (!state_.handles.isLive(handle)) {
          misuse(std::string(op) +
                 (handle == nullptr ? " of a null handle" : " of a freed or unknown handle"));
          return kStatusFailed;
        }
        // Two values holding one handle would both count as its owner, so the second is refused.
        if (state_.handles.ownedByValue(handle)) {
          misuse(std::string(op) + " of a handle that another value owns");
          return kStatusFailed;
        }
        ValueData* data;
        *value = state_.values.make(type, &data);
        data->handle = handle;
        // Marked last: if make runs out of memory, the handle is still unowned and stays with the
        // caller.
        state_.handles.setOwnedByValue(handle, true);
        return kStatusOk;
      });
}

HostStatus MediaValueService::MakeType20ValueFromHandle(HostHandle handle, HostValue* value) {
  return makeFromHandle("MakeType20ValueFromHandle", kTypeHandle20, handle, value);
}

HostStatus MediaValueService::MakeType5ValueFromHandle(HostHandle handle, HostValue* value) {
  return makeFromHandle("MakeType5ValueFromHandle", kTypeHandle5, handle, value);
}

}  // namespace hostsim
