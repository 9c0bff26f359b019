// Construction and destruction of the scripting instance: the host services
// and symbols that it holds for its whole life.
//
// Besides Call, the instance's work is done by the module's own operations,
// which are plain functions taking the instance: SaveOperation and
// LoadOperation (persist/), LocateFile (location/) and ErrorMessage.
#include "scripting/scripting_interface.h"

#include "host/ids.h"

namespace {

// Looks up one service into its field. Fails on a nonzero status and on a
// null service alike; whatever the host stored stays in the field, so the
// destructor gives it back.
template <class Service>
bool LookUp(HostCallback* callback, const Guid& id, Service*& field) {
  void* service = nullptr;
  const HostStatus status = callback->QueryInterface(&id, &service);
  field = static_cast<Service*>(service);
  return status == kStatusOk && field != nullptr;
}

template <class Service>
void ReleaseService(Service*& field) {
  if (field == nullptr) return;
  field->Release();
  field = nullptr;
}

}  // namespace

ScriptingInterface::ScriptingInterface(XtraInstance* owner, HostStatus* status)
    : InterfaceObject(owner) {
  *status = kStatusOk;
  // In this order; the first failure ends construction and leaves every
  // later field null.
  HostCallback* callback = owner->callback;
  const bool allFound = LookUp(callback, kHostUtilsInterfaceId, utils) &&
                        LookUp(callback, kHostMiscValueInterfaceId, miscValue) &&
                        LookUp(callback, kHostMediaValueInterfaceId, mediaValue) &&
                        LookUp(callback, kHostValueInterfaceId, value) &&
                        LookUp(callback, kHostListInterfaceId, list) &&
                        LookUp(callback, kHostMemoryInterfaceId, memory) &&
                        LookUp(callback, kHostDoubleValueInterfaceId, doubleValue) &&
                        LookUp(callback, kHostLongValueInterfaceId, longValue);
  if (!allFound) {
    *status = kStatusNoInterface;
    return;
  }
  // A failed intern is not detected: the field keeps what the host stored.
  value->InternSymbol("unknown", &symUnknown);
  value->InternSymbol("type", &symType);
  value->InternSymbol("creator", &symCreator);
  value->InternSymbol("prefsFolder", &symPrefsFolder);
}

ScriptingInterface::~ScriptingInterface() {
  // Symbols are not counted by the host; nothing to give back for them.
  ReleaseService(utils);
  ReleaseService(miscValue);
  ReleaseService(value);
  ReleaseService(list);
  ReleaseService(memory);
  ReleaseService(mediaValue);
  ReleaseService(doubleValue);
  ReleaseService(longValue);
}
