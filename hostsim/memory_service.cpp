/*
 * Passes memory calls through the gate and on to the handle table in state_.handles, which holds
 * the blocks, their locks and the byte limit; nothing is kept here. In the calls that answer a
 * status, a refusal stops before the table is touched, while a fault that does not refuse lets the
 * work happen and changes only the status answered.
 */
#include "hostsim/memory_service.h"

#include "host/ids.h"
#include "hostsim/host_state.h"

namespace hostsim {

MemoryService::MemoryService(HostState& state)
    : HostObject(state, "memory", "memory", false, &kHostMemoryInterfaceId) {}

HostHandle MemoryService::NewHandle(uint32_t size) {
  const Gate g = enter("NewHandle", [&] { return std::to_string(size); });
  if (g.refused) return nullptr;
  return state_.handles.allocate(size);
}

HostStatus MemoryService::FreeHandle(HostHandle handle) {
  const Gate g = enter("FreeHandle");
  if (g.refused) return g.status;
  // Handles::free does not look at ownership, so this test must come first, or a value would be
  // left holding a freed handle.
  if (state_.handles.ownedByValue(handle)) {
    misuse("FreeHandle of a handle that a value owns");
    return kStatusFailed;
  }
  if (!state_.handles.free(handle, name() + ".FreeHandle")) return kStatusFailed;
  return g.status;
}

uint32_t MemoryService::HandleSize(HostHandle handle) {
  const Gate g = enter("HandleSize");
  // The return value is a size, so a fault's status can only travel as that number.
  if (g.faulted) return static_cast<uint32_t>(g.status);
  return state_.handles.size(handle, name() + ".HandleSize");
}

int32_t MemoryService::ResizeHandle(HostHandle handle, uint32_t size) {
  const Gate g = enter("ResizeHandle", [&] { return std::to_string(size); });
  if (g.faulted) return 0;
  // A locked handle also answers 0, and Handles::resize reports no misuse for it.
  return state_.handles.resize(handle, size, name() + ".ResizeHandle") ? 1 : 0;
}

void* MemoryService::LockHandle(HostHandle handle) {
  const Gate g = enter("LockHandle");
  if (g.refused) return nullptr;
  return state_.handles.lock(handle, name() + ".LockHandle");
}

HostStatus MemoryService::UnlockHandle(HostHandle handle) {
  const Gate g = enter("UnlockHandle");
  if (g.refused) return g.status;
  if (!state_.handles.unlock(handle, name() + ".UnlockHandle")) return kStatusFailed;
  return g.status;
}

}  // namespace hostsim
