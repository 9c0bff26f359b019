// The long-lived objects a host hands to the module: the xtra instance,
// its callback and allocator, and the registry with its dictionaries.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/allocator.h"
#include "host/callback.h"
#include "host/registry.h"
#include "host/xtra_instance.h"
#include "hostsim/objects/objects.h"
#include "hostsim/objects/registry_entry.h"

namespace hostsim {

// Plain memory; blocks come filled with 0xCD. Sizes beyond the host's
// memory limit are refused with null.
class AllocatorObject final : public HostObject<HostAllocator> {
 public:
  explicit AllocatorObject(HostState& state);
  ~AllocatorObject() override;
  void* SBX_CALL Allocate(uint32_t size) override;
  void SBX_CALL Free(void* memory) override;

 private:
  std::unordered_map<void*, uint32_t> blocks_;
};

struct ServiceEntry {
  const Guid* id;
  HostUnknown* service;
  ObjectCore* core;  // the same object
};

// QueryInterface looks up the eight services; CreateInstance makes file2
// and file objects.
class CallbackObject final : public HostObject<HostCallback> {
 public:
  CallbackObject(HostState& state, std::vector<ServiceEntry> services);
  HostStatus SBX_CALL QueryInterface(const Guid* iid, void** object) override;
  HostStatus SBX_CALL CreateInstance(const Guid* classId, const Guid* iid, void** object) override;

 private:
  std::vector<ServiceEntry> services_;
};

// A dictionary of the registry; every Put is recorded in order. The host
// keeps its dictionaries: they are handed out without a reference.
class DictionaryObject final : public HostObject<HostDictionary> {
 public:
  DictionaryObject(HostState& state, std::string name, const Guid& classId, const Guid& interfaceId,
                   std::vector<RegistryEntry>& entries);
  HostStatus SBX_CALL Put(int32_t entryType, const void* data, int32_t size,
                          const char* key) override;

 private:
  Guid classId_;
  Guid interfaceId_;
  std::vector<RegistryEntry>& entries_;
};

class RegistryObject final : public HostObject<HostRegistry> {
 public:
  RegistryObject(HostState& state, std::vector<RegistryEntry>& entries);
  HostStatus SBX_CALL AddRegistryEntry(HostDictionary* xtraDictionary, const Guid* classId,
                                       const Guid* iid, HostDictionary** entry) override;
  HostDictionary* xtraDictionary() { return &xtraDictionary_; }

 private:
  std::vector<RegistryEntry>& entries_;
  DictionaryObject xtraDictionary_;
  std::vector<std::unique_ptr<DictionaryObject>> entryDictionaries_;
};

// The object of the xtra's class. It answers no QueryInterface; it counts
// the references that the module's interface objects hold on it.
class XtraObject final : public HostObject<XtraInstance> {
 public:
  XtraObject(HostState& state, HostCallback* callback, HostAllocator* allocator);
};

}  // namespace hostsim
