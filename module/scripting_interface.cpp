// Construction and destruction of the scripting instance: the services
// context that it holds for its whole life.
#include "module/scripting_interface.h"

#include "context/no_throw.h"

ScriptingInterface::ScriptingInterface(XtraInstance* owner, HostStatus* status)
    : InterfaceObject(owner) {
  // Whatever was obtained before a throw stays in the fields for the
  // destructor, which the create function's Release runs.
  *status =
      NoThrow(kStatusOutOfMemory, [&] { return ObtainServices(owner->callback, &services_); });
}

ScriptingInterface::~ScriptingInterface() {
  NoThrowVoid([&] { ReleaseServices(&services_); });
}
