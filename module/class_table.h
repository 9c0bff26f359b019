// The module's one class and the interfaces it offers, as data that the
// five exports walk. The table is fixed at build time and always walked in
// the same order: the class, the registration interface, the scripting
// interface.
#pragma once

#include <cstdint>

#include "host/class_info.h"
#include "host/guid.h"
#include "host/status.h"

// Reported as the class version and as the version of both interfaces.
inline constexpr uint32_t kXtraVersion = 0x01040080;
// Reported as the size of the class instance; the module keeps no data of
// its own there.
inline constexpr int32_t kClassInstanceSize = 24;

// Called once for the class. A nonzero answer stops the walk and becomes
// its result.
using ClassVisitor = HostStatus (*)(const Guid& classId, uint32_t classVersion,
                                    int32_t instanceSize, ClassCreateFn create,
                                    ClassDestroyFn destroy, void* context);
// Called once per interface of the class, in table order.
using InterfaceVisitor = HostStatus (*)(const Guid& classId, uint32_t classVersion,
                                        const Guid& interfaceId, uint32_t interfaceVersion,
                                        InterfaceCreateFn create, void* context);

// Walks the class table. A non-null filter that is not the xtra's class id
// visits nothing and answers 0; either visitor may be null.
HostStatus EnumerateClassTable(const Guid* classIdFilter, ClassVisitor onClass,
                               InterfaceVisitor onInterface, void* context);
