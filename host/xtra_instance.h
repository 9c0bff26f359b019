// [host imp] The host-made object of the xtra's class, which every
// interface object keeps as its owner.
#pragma once

#include "host/allocator.h"
#include "host/callback.h"
#include "host/unknown.h"

class XtraInstance : public HostUnknown {
 public:
  uint32_t reserved;         // not read by the module
  HostCallback* callback;    // service lookup and object creation
  HostAllocator* allocator;  // memory for interface objects

 protected:
  ~XtraInstance() = default;
};
static_assert(sizeof(void*) != 4 || sizeof(XtraInstance) == 16);
