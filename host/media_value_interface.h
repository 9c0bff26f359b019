// [host imp] HostMediaValueInterface: values kept in memory handles
// (type codes 5 and 20).
#pragma once

#include "host/unknown.h"
#include "host/value.h"

class HostMediaValueInterface : public HostUnknown {
 public:
  // The handle stays the host's: the caller must not free it.
  virtual HostStatus SBX_CALL GetType20Handle(const HostValue* value,
                                              /*out*/ HostHandle* handle) = 0;
  // On success the new value owns the handle.
  virtual HostStatus SBX_CALL MakeType20ValueFromHandle(HostHandle handle,
                                                        /*out*/ HostValue* value) = 0;
  // A new handle holding the value's data; the caller frees it.
  virtual HostStatus SBX_CALL GetType5Handle(const HostValue* value,
                                             /*out*/ HostHandle* handle) = 0;
  // On success the new value owns the handle.
  virtual HostStatus SBX_CALL MakeType5ValueFromHandle(HostHandle handle,
                                                       /*out*/ HostValue* value) = 0;

 protected:
  ~HostMediaValueInterface() = default;
};
