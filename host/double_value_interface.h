// [host imp] HostDoubleValueInterface: values of type code 19.
#pragma once

#include "host/unknown.h"
#include "host/value.h"

class HostDoubleValueInterface : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL MakeType19Value(double number, /*out*/ HostValue* value) = 0;
  virtual HostStatus SBX_CALL GetType19Value(const HostValue* value, /*out*/ double* number) = 0;

 protected:
  ~HostDoubleValueInterface() = default;
};
