// [host imp] HostMemoryInterface: classic movable memory handles.
#pragma once

#include "host/unknown.h"
#include "host/value.h"

class HostMemoryInterface : public HostUnknown {
 public:
  // Returns the handle, or null.
  virtual HostHandle SBX_CALL NewHandle(uint32_t size) = 0;
  virtual HostStatus SBX_CALL FreeHandle(HostHandle handle) = 0;
  virtual uint32_t SBX_CALL HandleSize(HostHandle handle) = 0;
  // Unlike a status: nonzero on success, zero on failure. May move the block.
  virtual int32_t SBX_CALL ResizeHandle(HostHandle handle, uint32_t size) = 0;
  // Returns the block's address, which stays put until UnlockHandle.
  virtual void* SBX_CALL LockHandle(HostHandle handle) = 0;
  virtual HostStatus SBX_CALL UnlockHandle(HostHandle handle) = 0;

 protected:
  ~HostMemoryInterface() = default;
};
