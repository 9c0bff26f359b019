// The services context: what every operation of a scripting instance works
// through. The eight host services, the owner's callback (through which
// file location has the host make file objects), and the four symbols that
// the save and load need, all obtained once when the instance is made and
// the same for its whole life.
//
// Operations take it as `const Services&`; nothing in it changes while an
// operation runs. The state of one running save or load lives in that
// operation, not here.
#pragma once

#include "host/callback.h"
#include "host/double_value_interface.h"
#include "host/list_interface.h"
#include "host/long_value_interface.h"
#include "host/media_value_interface.h"
#include "host/memory_interface.h"
#include "host/misc_value_interface.h"
#include "host/utils_interface.h"
#include "host/value_interface.h"

struct Services {
  HostCallback* callback = nullptr;  // the owner's; not counted

  // Null until obtained; one reference each.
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
};

// Looks the eight services up through callback, in the host's order, then
// interns the four symbols. Returns 0, or kStatusNoInterface at the first
// service that is missing: the later ones are not asked for, nothing is
// interned, and what was obtained stays in *services for ReleaseServices.
HostStatus ObtainServices(HostCallback* callback, /*out*/ Services* services);

// Gives back every service that is there, leaving the fields null.
void ReleaseServices(Services* services);
