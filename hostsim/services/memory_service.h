// HostMemoryInterface: the handles of handles.h, for the module.
#pragma once

#include "host/memory_interface.h"
#include "hostsim/objects/objects.h"

namespace hostsim {

class MemoryService final : public HostObject<HostMemoryInterface> {
 public:
  explicit MemoryService(HostState& state);

  HostHandle SBX_CALL NewHandle(uint32_t size) override;
  // Freeing a handle that is still locked is allowed; freeing one that a
  // value owns (type 5 or 20) is a misuse and leaves it alone.
  HostStatus SBX_CALL FreeHandle(HostHandle handle) override;
  uint32_t SBX_CALL HandleSize(HostHandle handle) override;
  int32_t SBX_CALL ResizeHandle(HostHandle handle, uint32_t size) override;
  void* SBX_CALL LockHandle(HostHandle handle) override;
  HostStatus SBX_CALL UnlockHandle(HostHandle handle) override;
};

}  // namespace hostsim
