// The xtra's scripting instance: the object on which the host calls Call
// for every Lingo call of the three methods. It holds the eight host
// services and four symbols for its life, and the state of the one save or
// load operation that is running.
#pragma once

#include "host/double_value_interface.h"
#include "host/interfaces.h"
#include "host/list_interface.h"
#include "host/long_value_interface.h"
#include "host/media_value_interface.h"
#include "host/memory_interface.h"
#include "host/misc_value_interface.h"
#include "host/utils_interface.h"
#include "host/value_interface.h"
#include "module/interface_object.h"
#include "persist/symbol_table.h"

class ScriptingInterface final
    : public InterfaceObject<ScriptingInterface, HostScriptingInterface> {
 public:
  // Stores 0, or kStatusNoInterface when a host service is missing.
  ScriptingInterface(XtraInstance* owner, /*out*/ HostStatus* status);
  ~ScriptingInterface();

  HostStatus SBX_CALL Call(CallInfo* call) override;

  // Host services, null until obtained; one reference each.
  HostListInterface* list = nullptr;
  HostMiscValueInterface* miscValue = nullptr;
  HostValueInterface* value = nullptr;
  HostUtilsInterface* utils = nullptr;
  HostMemoryInterface* memory = nullptr;
  HostMediaValueInterface* mediaValue = nullptr;
  HostDoubleValueInterface* doubleValue = nullptr;
  HostLongValueInterface* longValue = nullptr;

  HostSymbol symUnknown = 0;
  HostSymbol symType = 0;
  HostSymbol symCreator = 0;
  HostSymbol symPrefsFolder = 0;

  // Owned by the running save or load operation.
  SymbolTable symbols;
  HostHandle scratch = nullptr;
};
