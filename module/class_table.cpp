/*
 * Holds the class and its interfaces as constant rows and hands them to the caller's visitors one
 * by one. The class visitor runs first, then the interface visitor for each row, and the context
 * pointer passes through untouched so that a visitor can collect its result there. A nonzero
 * answer from either ends the walk at once.
 */
#include "module/class_table.h"

#include <iterator>

#include "host/ids.h"
#include "module/create_interface.h"
#include "module/registration_interface.h"
#include "module/scripting_interface.h"

namespace {

HostStatus SBX_CALL CreateClassInstance(void* /*classInstance*/) { return kStatusOk; }
void SBX_CALL DestroyClassInstance(void* /*classInstance*/) {}

struct InterfaceEntry {
  const Guid* id;
  uint32_t version;
  InterfaceCreateFn create;
};

struct ClassEntry {
  const Guid* id;
  uint32_t version;
  int32_t instanceSize;
  ClassCreateFn create;
  ClassDestroyFn destroy;
  const InterfaceEntry* interfaces;
  int interfaceCount;
};

// Row order is also the order in which DllGetClassInfo writes its interface records.
constexpr InterfaceEntry kInterfaces[] = {
    {&kRegistrationInterfaceId, kXtraVersion, &CreateInterface<RegistrationInterface>},
    {&kScriptingInterfaceId, kXtraVersion, &CreateInterface<ScriptingInterface>},
};

constexpr ClassEntry kClass = {
    .id = &kXtraClassId,
    .version = kXtraVersion,
    .instanceSize = kClassInstanceSize,
    .create = &CreateClassInstance,
    .destroy = &DestroyClassInstance,
    .interfaces = kInterfaces,
    .interfaceCount = static_cast<int>(std::size(kInterfaces)),
};

}  // namespace

HostStatus EnumerateClassTable(const Guid* classIdFilter, ClassVisitor onClass,
                               InterfaceVisitor onInterface, void* context) {
  // A null filter matches, so callers without a class id still reach the class.
  if (classIdFilter != nullptr && !(*classIdFilter == *kClass.id)) return kStatusOk;
  if (onClass != nullptr) {
    const HostStatus answer = onClass(*kClass.id, kClass.version, kClass.instanceSize,
                                      kClass.create, kClass.destroy, context);
    // A stop here skips the interfaces too.
    if (answer != kStatusOk) return answer;
  }
  if (onInterface != nullptr) {
    for (int i = 0; i < kClass.interfaceCount; ++i) {
      const InterfaceEntry& entry = kClass.interfaces[i];
      const HostStatus answer =
          onInterface(*kClass.id, kClass.version, *entry.id, entry.version, entry.create, context);
      if (answer != kStatusOk) return answer;
    }
  }
  return kStatusOk;
}
