// [host imp] The file object; the module calls nothing on it but Release.
#pragma once

#include "host/unknown.h"

class HostFile : public HostUnknown {
 protected:
  ~HostFile() = default;
};
