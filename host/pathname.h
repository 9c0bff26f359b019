// [host imp] A path that a file2 object can be bound to.
#pragma once

#include "host/unknown.h"

class HostPathname : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL SetFromText(const char* text, int32_t a, int32_t b, int32_t c) = 0;
  // kStatusFileNotFound when the path's folder does not exist; never merely
  // because the file does not exist yet.
  virtual HostStatus SBX_CALL Check(int32_t flags) = 0;
  virtual HostStatus SBX_CALL PathnameStep() = 0;
  virtual HostStatus SBX_CALL TextStep(const char* text) = 0;
  virtual HostStatus SBX_CALL GetText(/*out*/ char* buffer, int32_t size, int32_t flags) = 0;

 protected:
  ~HostPathname() = default;
};
