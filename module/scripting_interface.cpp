// Construction and destruction of the scripting instance: the services
// context that it holds for its whole life.
#include "module/scripting_interface.h"

ScriptingInterface::ScriptingInterface(XtraInstance* owner, HostStatus* status)
    : InterfaceObject(owner) {
  *status = ObtainServices(owner->callback, &services_);
}

ScriptingInterface::~ScriptingInterface() { ReleaseServices(&services_); }
