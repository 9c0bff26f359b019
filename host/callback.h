// [host imp] The host's callback object: its QueryInterface looks up host
// services; CreateInstance makes host objects (file2, file) by class id.
#pragma once

#include "host/unknown.h"

class HostCallback : public HostUnknown {
 public:
  // Stores the new object (one reference) or null.
  virtual HostStatus SBX_CALL CreateInstance(const Guid* classId, const Guid* iid,
                                             /*out*/ void** object) = 0;

 protected:
  ~HostCallback() = default;
};
