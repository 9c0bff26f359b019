/*
 * Passes the module's handle calls on to the one table in state_.handles, so sizes, locks and
 * ownership are kept there and nothing is stored here. Each call runs inside a HostObject wrapper
 * picked by its kind of result: handingOut for pointers, operation for statuses, counting for
 * numbers. The table's yes or no becomes kStatusOk or kStatusFailed, or 1 or 0 for a resize.
 */
#include "hostsim/services/memory_service.h"

#include "host/ids.h"
#include "hostsim/host_state.h"

namespace hostsim {

MemoryService::MemoryService(HostState& state)
    : HostObject(state, "memory", "memory", false, &kHostMemoryInterfaceId) {}

HostHandle MemoryService::NewHandle(uint32_t size) {
  return handingOut<std::remove_pointer_t<HostHandle>>(
      "NewHandle", [&] { return std::to_string(size); },
      [&] { return state_.handles.allocate(size); });
}

HostStatus MemoryService::FreeHandle(HostHandle handle) {
  return operation("FreeHandle", noArguments, [&](const Gate&) {
    // Has to come before the free: a value frees its handle when it dies, so freeing it here would
    // leave the value with a dead handle that is then freed twice.
    if (state_.handles.ownedByValue(handle)) {
      misuse("FreeHandle of a handle that a value owns");
      return kStatusFailed;
    }
    return state_.handles.free(handle, "memory.FreeHandle") ? kStatusOk : kStatusFailed;
  });
}

uint32_t MemoryService::HandleSize(HostHandle handle) {
  return static_cast<uint32_t>(counting("HandleSize", noArguments, std::nullopt, 0, [&] {
    return static_cast<int32_t>(state_.handles.size(handle, "memory.HandleSize"));
  }));
}

int32_t MemoryService::ResizeHandle(HostHandle handle, uint32_t size) {
  return counting(
      "ResizeHandle", [&] { return std::to_string(size); }, 0, 0,
      [&] { return state_.handles.resize(handle, size, "memory.ResizeHandle") ? 1 : 0; });
}

void* MemoryService::LockHandle(HostHandle handle) {
  return handingOut<void>("LockHandle", noArguments,
                          [&] { return state_.handles.lock(handle, "memory.LockHandle"); });
}

HostStatus MemoryService::UnlockHandle(HostHandle handle) {
  return operation("UnlockHandle", noArguments, [&](const Gate&) {
    return state_.handles.unlock(handle, "memory.UnlockHandle") ? kStatusOk : kStatusFailed;
  });
}

}  // namespace hostsim
