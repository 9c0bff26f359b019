// [host imp] HostUtilsInterface: obtained and released; the module calls
// nothing else on it.
#pragma once

#include "host/unknown.h"

class HostUtilsInterface : public HostUnknown {
 protected:
  ~HostUtilsInterface() = default;
};
