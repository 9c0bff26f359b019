/*
 * Implements the objects through which a module reaches the host: an allocator, a callback that
 * hands out services and file objects, the registry with its dictionaries, and the xtra object
 * that carries the callback and allocator pointers. Most calls run their work as a lambda inside
 * operation or handingOut, which receive the name and arguments for the log. The registry's
 * dictionaries append to one shared list of entries, each entry tagged with the ids of the
 * dictionary it came through.
 */
#include "hostsim/objects/host_objects.h"

#include <cstdlib>
#include <cstring>

#include "host/ids.h"
#include "hostsim/checks/log_format.h"
#include "hostsim/files/file_objects.h"
#include "hostsim/host_state.h"

namespace hostsim {

AllocatorObject::AllocatorObject(HostState& state)
    : HostObject(state, "allocator", "allocator", false, nullptr) {}

// Blocks that the module did not free are still in blocks_ and are released here.
AllocatorObject::~AllocatorObject() {
  for (auto& [memory, size] : blocks_) std::free(memory);
}

void* AllocatorObject::Allocate(uint32_t size) {
  return handingOut<void>(
      "Allocate", [&] { return std::to_string(size); },
      [&]() -> void* {
        // Each block is measured against the handles' limit by its own size; it is not added to
        // the bytes that the handles count.
        if (size > state_.handles.limit()) return nullptr;
        void* memory = std::malloc(size == 0 ? 1 : size);
        if (memory == nullptr) return nullptr;
        // Recording the block can itself run out of memory. Without the free here, the block would
        // be lost, as nothing else knows its address.
        try {
          blocks_[memory] = size;
        } catch (const std::bad_alloc&) {
          std::free(memory);
          throw;
        }
        std::memset(memory, Handles::kFreshByte, size == 0 ? 1 : size);
        ++state_.ledger.current.liveAllocations;
        return memory;
      });
}

// Free answers nothing, so no fault can refuse it: it frees in any case.
void AllocatorObject::Free(void* memory) {
  // Building the log line may allocate and throw, and that must not stop the memory from being
  // freed. The gate's answer is dropped on purpose.
  try {
    enter("Free", noArguments);
  } catch (const std::bad_alloc&) {
    // Only the log line was lost.
  }
  // Freeing null is allowed and changes no count.
  if (memory == nullptr) return;
  // Only addresses recorded by Allocate reach std::free; a second free finds no entry and becomes
  // a misuse report.
  auto it = blocks_.find(memory);
  if (it == blocks_.end()) {
    misuse("Free of memory it did not allocate, or freed already");
    return;
  }
  // The recorded size is needed for the poisoning, so the entry is erased only afterwards.
  if (!state_.lean) std::memset(memory, Handles::kFreedByte, it->second);
  std::free(memory);
  blocks_.erase(it);
  --state_.ledger.current.liveAllocations;
}

CallbackObject::CallbackObject(HostState& state, std::vector<ServiceEntry> services)
    : HostObject(state, "callback", "callback", false, nullptr), services_(std::move(services)) {}

HostStatus CallbackObject::QueryInterface(const Guid* iid, void** object) {
  return operation(
      "QueryInterface", [&] { return GuidName(iid); },
      Place<void*>{object, nullptr, "a place for the service"},
      [&](const Gate& g) {
        for (const ServiceEntry& entry : services_) {
          // A null id matches no service and ends in the answer below the loop.
          if (iid != nullptr && *entry.id == *iid) {
            // The caller receives a reference that it has to release, counted without an AddRef
            // line in the log.
            entry.core->takeReferenceFor();
            *object = entry.service;
            return kStatusOk;
          }
        }
        return g.faulted ? g.status : kStatusNoInterface;
      });
}

HostStatus CallbackObject::CreateInstance(const Guid* classId, const Guid* iid, void** object) {
  const auto args = [&] { return GuidName(classId) + ", " + GuidName(iid); };
  return operation(
      "CreateInstance", args, Place<void*>{object, nullptr, "a place for the object"},
      [&](const Gate&) {
        if (classId == nullptr || iid == nullptr) return kStatusNoClass;
        // The object comes from make with one reference that belongs to the caller. The cast to
        // the interface matters because the place is a void pointer: it must hold the address of
        // the interface part, not that of the whole object. A known class asked for with another
        // interface answers kStatusNoInterface, an unknown class kStatusNoClass.
        if (*classId == kFile2ClassId) {
          if (!(*iid == kFile2InterfaceId)) return kStatusNoInterface;
          *object = static_cast<HostFile2*>(state_.objects.make<File2Object>(state_, "file2"));
          return kStatusOk;
        }
        if (*classId == kFileClassId) {
          if (!(*iid == kFileInterfaceId)) return kStatusNoInterface;
          *object = static_cast<HostFile*>(state_.objects.make<FileObject>(state_, "file"));
          return kStatusOk;
        }
        return kStatusNoClass;
      });
}

DictionaryObject::DictionaryObject(HostState& state, std::string name, const Guid& classId,
                                   const Guid& interfaceId, std::vector<RegistryEntry>& entries)
    : HostObject(state, "dictionary", std::move(name), false, nullptr),
      classId_(classId),
      interfaceId_(interfaceId),
      entries_(entries) {}

// Stores a copy of the data, so the caller's buffer need not outlive the call.
HostStatus DictionaryObject::Put(int32_t entryType, const void* data, int32_t size,
                                 const char* key) {
  const auto args = [&] { return std::to_string(entryType) + ", " + TextArgument(key); };
  return operation("Put", args, [&](const Gate&) {
    if (key == nullptr || data == nullptr) {
      misuse("Put without a key or data");
      return kStatusFailed;
    }
    // The length depends on the entry type: type 3 takes 4 bytes and type 9 a text with its
    // terminator, both ignoring size, so "abc" as type 9 stores 4 bytes. Other types use size, and
    // a zero or negative one stores no bytes. The size as given is kept in the entry too.
    size_t length = 0;
    if (entryType == 3) {
      length = 4;
    } else if (entryType == 9) {
      length = std::strlen(static_cast<const char*>(data)) + 1;
    } else if (size > 0) {
      length = static_cast<size_t>(size);
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    entries_.push_back(RegistryEntry{classId_, interfaceId_, entryType, key,
                                     std::vector<uint8_t>(bytes, bytes + length), size});
    return kStatusOk;
  });
}

// The xtra's own dictionary carries null ids, which tells its entries apart from those of the
// dictionaries made by AddRegistryEntry.
RegistryObject::RegistryObject(HostState& state, std::vector<RegistryEntry>& entries)
    : HostObject(state, "registry", "registry", false, nullptr),
      entries_(entries),
      xtraDictionary_(state, "dictionary", kNullGuid, kNullGuid, entries) {}

HostStatus RegistryObject::AddRegistryEntry(HostDictionary* xtraDictionary, const Guid* classId,
                                            const Guid* iid, HostDictionary** entry) {
  const auto args = [&] { return GuidName(classId) + ", " + GuidName(iid); };
  return operation(
      "AddRegistryEntry", args, Place<HostDictionary*>{entry, nullptr, "a place for the entry"},
      [&](const Gate&) {
        // Compares addresses, so only the dictionary that belongs to this registry is accepted.
        if (xtraDictionary != &xtraDictionary_ || classId == nullptr || iid == nullptr) {
          misuse("AddRegistryEntry without the xtra's dictionary and both ids");
          return kStatusFailed;
        }
        // Numbered from 1: with two dictionaries made already, the next is dictionary#3.
        const std::string name = "dictionary#" + std::to_string(entryDictionaries_.size() + 1);
        // The registry owns the dictionary and holds it by pointer, so the address given to the
        // caller stays valid as more are added.
        entryDictionaries_.push_back(
            std::make_unique<DictionaryObject>(state_, name, *classId, *iid, entries_));
        *entry = entryDictionaries_.back().get();
        return kStatusOk;
      });
}

// Keeps both pointers without taking a reference, so the callback and the allocator must outlive
// this object's use.
XtraObject::XtraObject(HostState& state, HostCallback* callback, HostAllocator* allocator)
    : HostObject(state, "xtra", "xtra", false, nullptr) {
  reserved = 0;
  this->callback = callback;
  this->allocator = allocator;
}

}  // namespace hostsim
