// The root interface: every host object and every interface object of the
// module begins its operation table with these three.
#pragma once

#include <cstdint>

#include "host/call_convention.h"
#include "host/guid.h"
#include "host/status.h"

class HostUnknown {
 public:
  virtual HostStatus SBX_CALL QueryInterface(const Guid* iid, /*out*/ void** object) = 0;
  virtual uint32_t SBX_CALL AddRef() = 0;
  virtual uint32_t SBX_CALL Release() = 0;

 protected:
  ~HostUnknown() = default;  // objects die through Release, never delete
};
