// [host imp] HostLongValueInterface: values of type code 18.
#pragma once

#include "host/unknown.h"
#include "host/value.h"

class HostLongValueInterface : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL GetType18Value(const HostValue* value, /*out*/ HostQuad* quad) = 0;
  virtual HostStatus SBX_CALL MakeType18Value(const HostQuad* quad, /*out*/ HostValue* value) = 0;

 protected:
  ~HostLongValueInterface() = default;
};
