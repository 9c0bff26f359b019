#include "context/services.h"

#include "host/ids.h"

namespace {

// Looks up one service into its field. Fails on a nonzero status and on a
// null service alike; whatever the host stored stays in the field, so that
// it is given back.
template <class Service>
bool LookUp(HostCallback* callback, const Guid& id, Service*& field) {
  void* service = nullptr;
  const HostStatus status = callback->QueryInterface(&id, &service);
  field = static_cast<Service*>(service);
  return status == kStatusOk && field != nullptr;
}

template <class Service>
void Release(Service*& field) {
  if (field == nullptr) return;
  field->Release();
  field = nullptr;
}

}  // namespace

HostStatus ObtainServices(HostCallback* callback, Services* s) {
  s->callback = callback;
  // In this order; the first failure ends the lookups and leaves every
  // later field null.
  const bool allFound = LookUp(callback, kHostUtilsInterfaceId, s->utils) &&
                        LookUp(callback, kHostMiscValueInterfaceId, s->miscValue) &&
                        LookUp(callback, kHostMediaValueInterfaceId, s->mediaValue) &&
                        LookUp(callback, kHostValueInterfaceId, s->value) &&
                        LookUp(callback, kHostListInterfaceId, s->list) &&
                        LookUp(callback, kHostMemoryInterfaceId, s->memory) &&
                        LookUp(callback, kHostDoubleValueInterfaceId, s->doubleValue) &&
                        LookUp(callback, kHostLongValueInterfaceId, s->longValue);
  if (!allFound) return kStatusNoInterface;
  // A failed intern is not detected: the field keeps what the host stored.
  s->value->InternSymbol("unknown", &s->symUnknown);
  s->value->InternSymbol("type", &s->symType);
  s->value->InternSymbol("creator", &s->symCreator);
  s->value->InternSymbol("prefsFolder", &s->symPrefsFolder);
  return kStatusOk;
}

void ReleaseServices(Services* s) {
  // Symbols are not counted by the host; nothing to give back for them.
  Release(s->utils);
  Release(s->miscValue);
  Release(s->value);
  Release(s->list);
  Release(s->memory);
  Release(s->mediaValue);
  Release(s->doubleValue);
  Release(s->longValue);
}
