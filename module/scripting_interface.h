// The xtra's scripting instance: the object on which the host calls Call
// for every Lingo call of the three methods. It holds the services context
// (context/services.h) for its life and hands it to each operation.
#pragma once

#include "context/services.h"
#include "host/interfaces.h"
#include "module/interface_object.h"

class ScriptingInterface final
    : public InterfaceObject<ScriptingInterface, HostScriptingInterface> {
 public:
  // Stores 0, or kStatusNoInterface when a host service is missing.
  ScriptingInterface(XtraInstance* owner, /*out*/ HostStatus* status);
  ~ScriptingInterface();

  HostStatus SBX_CALL Call(CallInfo* call) override;

 private:
  Services services_;
};
