// The head that both interface objects share (operation table, owner,
// reference count) and its one implementation of QueryInterface, AddRef,
// Release and the release sequence. The objects differ only in their
// constructor, destructor and fourth operation.
#pragma once

#include <cstdint>

#include "context/no_throw.h"
#include "host/xtra_instance.h"
#include "module/live_objects.h"

template <class Derived, class Interface>
class InterfaceObject : public Interface {
 public:
  // Asking an interface object for any interface is answered by its owner.
  HostStatus SBX_CALL QueryInterface(const Guid* iid, void** object) override {
    return NoThrow(kStatusOutOfMemory, [&] { return owner_->QueryInterface(iid, object); });
  }

  uint32_t SBX_CALL AddRef() override {
    NoThrowVoid([&] { owner_->AddRef(); });
    return static_cast<uint32_t>(++refCount_);
  }

  // An object with reference count n holds n + 1 references on its owner:
  // one per reference and one for its whole life.
  uint32_t SBX_CALL Release() override {
    XtraInstance* owner = owner_;
    const int32_t count = --refCount_;
    NoThrowVoid([&] {
      if (count == 0) {
        // The memory the create function obtained is the whole object's.
        Derived* object = static_cast<Derived*>(this);
        object->~Derived();
        owner->allocator->Free(object);
        LiveObjects::Decrement();
        owner->Release();
      }
      owner->Release();
    });
    return static_cast<uint32_t>(count);
  }

  XtraInstance* owner() const { return owner_; }

 protected:
  // Memory has been obtained: set up the head before the derived
  // constructor runs.
  explicit InterfaceObject(XtraInstance* owner) : owner_(owner), refCount_(1) {
    owner_->AddRef();  // for the first reference
    owner_->AddRef();  // held for the object's whole life
    LiveObjects::Increment();
  }
  ~InterfaceObject() = default;

 private:
  XtraInstance* owner_;
  int32_t refCount_;
};
