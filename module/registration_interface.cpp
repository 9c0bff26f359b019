#include "module/registration_interface.h"

#include "context/no_throw.h"
#include "host/ids.h"
#include "module/method_table.h"

namespace {

// Entry types of the host's dictionary.
constexpr int32_t kEntryTypeInteger = 3;
constexpr int32_t kEntryTypeText = 9;
// The host takes the size from the entry type.
constexpr int32_t kSizeFromType = 0;

// The load-control option stored under "XtraLoadControlOptions".
constexpr int32_t kLoadControlOption = 3;

// Adds one entry for the xtra's class and puts one value into it.
HostStatus PutEntry(HostRegistry* registry, HostDictionary* xtraDictionary, const Guid& interfaceId,
                    int32_t entryType, const void* data, const char* key) {
  HostDictionary* entry = nullptr;
  const HostStatus added =
      registry->AddRegistryEntry(xtraDictionary, &kXtraClassId, &interfaceId, &entry);
  if (added != kStatusOk) return added;
  // A registry that answers success but hands out no entry has failed too;
  // putting through null would crash the host.
  if (entry == nullptr) return kStatusNoInterface;
  // The entry stays the registry's: it is not released here.
  return entry->Put(entryType, data, kSizeFromType, key);
}

}  // namespace

RegistrationInterface::RegistrationInterface(XtraInstance* owner, HostStatus* status)
    : InterfaceObject(owner) {
  *status = kStatusOk;
}

HostStatus SBX_CALL RegistrationInterface::Register(HostRegistry* registry,
                                                    HostDictionary* xtraDictionary) {
  return NoThrow(kStatusOutOfMemory, [&] {
    const HostStatus status =
        PutEntry(registry, xtraDictionary, kLoadControlEntryId, kEntryTypeInteger,
                 &kLoadControlOption, "XtraLoadControlOptions");
    if (status != kStatusOk) return status;
    return PutEntry(registry, xtraDictionary, kScriptingInterfaceId, kEntryTypeText, kMethodTable,
                    "msgTable");
  });
}
