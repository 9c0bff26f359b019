// [plug imp] The host's abstract interfaces that the module implements.
#pragma once

#include "host/call_info.h"
#include "host/registry.h"
#include "host/unknown.h"

class HostRegistrationInterface : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL Register(HostRegistry* registry, HostDictionary* xtraDictionary) = 0;

 protected:
  ~HostRegistrationInterface() = default;
};

class HostScriptingInterface : public HostUnknown {
 public:
  // Always returns 0; a failing method reaches Lingo as an integer result.
  virtual HostStatus SBX_CALL Call(CallInfo* call) = 0;

 protected:
  ~HostScriptingInterface() = default;
};
