// HostMediaValueInterface: values of type codes 5 and 20, each keeping its
// bytes in a handle of its own, which is freed when the value dies.
// GetType5Handle hands out a new handle holding a copy (the caller frees
// it); GetType20Handle hands out the value's own handle (the host keeps
// it). A value made from a handle owns that handle from then on.
#pragma once

#include "host/media_value_interface.h"
#include "hostsim/objects/objects.h"

namespace hostsim {

class MediaValueService final : public HostObject<HostMediaValueInterface> {
 public:
  explicit MediaValueService(HostState& state);

  HostStatus SBX_CALL GetType20Handle(const HostValue* value, HostHandle* handle) override;
  HostStatus SBX_CALL MakeType20ValueFromHandle(HostHandle handle, HostValue* value) override;
  HostStatus SBX_CALL GetType5Handle(const HostValue* value, HostHandle* handle) override;
  HostStatus SBX_CALL MakeType5ValueFromHandle(HostHandle handle, HostValue* value) override;

 private:
  HostStatus makeFromHandle(const char* op, ValueType type, HostHandle handle, HostValue* value);
};

}  // namespace hostsim
