// The one create function of both interface objects: obtain the memory from
// the owner's allocator, build the object in it, and hand it out or tear it
// down again through its own Release.
#pragma once

#include <new>

#include "host/class_info.h"
#include "host/status.h"
#include "host/xtra_instance.h"
#include "module/allocate.h"

// Object's constructor takes (owner, /*out*/ status); the head it derives
// from takes the owner's two references and counts the object as live
// before the rest of the constructor runs.
template <class Object>
HostStatus SBX_CALL CreateInterface(XtraInstance* owner, /*out*/ HostUnknown** object) {
  void* memory = AllocateWithRetry(owner->allocator, sizeof(Object));
  if (memory == nullptr) {
    *object = nullptr;
    return kStatusOutOfMemory;
  }
  HostStatus status = kStatusOk;
  Object* created = new (memory) Object(owner, &status);
  if (status != kStatusOk) {
    created->Release();  // its count is 1: this destroys it completely
    *object = nullptr;
    return status;
  }
  *object = created;
  return kStatusOk;
}
