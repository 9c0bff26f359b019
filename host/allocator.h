// [host imp] Plain memory for the module's interface objects.
#pragma once

#include "host/unknown.h"

class HostAllocator : public HostUnknown {
 public:
  // Returns the memory, or null.
  virtual void* SBX_CALL Allocate(uint32_t size) = 0;
  virtual void SBX_CALL Free(void* memory) = 0;

 protected:
  ~HostAllocator() = default;
};
