// The module's five exports, as the host calls them.
#pragma once

#include "host/allocator.h"
#include "host/class_info.h"
#include "host/xtra_instance.h"

extern "C" {
SBX_EXPORT HostStatus SBX_CALL DllCanUnloadNow();
SBX_EXPORT HostStatus SBX_CALL DllGetClassForm(const Guid* classId, /*out*/ int32_t* instanceSize,
                                               /*out*/ ClassCreateFn* create,
                                               /*out*/ ClassDestroyFn* destroy);
SBX_EXPORT HostStatus SBX_CALL DllGetClassInfo(HostAllocator* allocator,
                                               /*out*/ ClassInfoRecord** records);
SBX_EXPORT HostStatus SBX_CALL DllGetClassObject(const void* a, const void* b, void* c);
SBX_EXPORT HostStatus SBX_CALL DllGetInterface(XtraInstance* owner, const Guid* classId,
                                               const Guid* iid, /*out*/ HostUnknown** object);
}

// The same entry points as function-pointer types, for hosts that load the
// module at run time.
using DllCanUnloadNowFn = HostStatus(SBX_CALL*)();
using DllGetClassFormFn = HostStatus(SBX_CALL*)(const Guid*, int32_t*, ClassCreateFn*,
                                                ClassDestroyFn*);
using DllGetClassInfoFn = HostStatus(SBX_CALL*)(HostAllocator*, ClassInfoRecord**);
using DllGetClassObjectFn = HostStatus(SBX_CALL*)(const void*, const void*, void*);
using DllGetInterfaceFn = HostStatus(SBX_CALL*)(XtraInstance*, const Guid*, const Guid*,
                                                HostUnknown**);
