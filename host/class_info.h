// The class enumeration's record, and the functions the exports hand out.
#pragma once

#include <cstdint>

#include "host/call_convention.h"
#include "host/guid.h"
#include "host/status.h"
#include "host/unknown.h"

#pragma pack(push, 4)
// Describes one class and one interface to the host, and types the functions used to build, tear
// down and query them. Two 16-byte ids and two 4-byte versions make 40 bytes without padding.
struct ClassInfoRecord {
  Guid classId;
  uint32_t classVersion;
  Guid interfaceId;
  uint32_t interfaceVersion;
};
#pragma pack(pop)
static_assert(sizeof(ClassInfoRecord) == 40);

class XtraInstance;

using ClassCreateFn = HostStatus(SBX_CALL*)(void* classInstance);
using ClassDestroyFn = void(SBX_CALL*)(void* classInstance);
using InterfaceCreateFn = HostStatus(SBX_CALL*)(XtraInstance* owner,
                                                /*out*/ HostUnknown** object);
