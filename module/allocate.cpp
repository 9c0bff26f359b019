#include "module/allocate.h"

#include <new>

void* AllocateWithRetry(HostAllocator* allocator, uint32_t size) {
  void* memory = allocator->Allocate(size);
  while (memory == nullptr) {
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) return nullptr;
    // A handler that cannot free memory throws std::bad_alloc (or anything
    // else); nothing may leave the module toward the host.
    try {
      handler();
    } catch (...) {
      return nullptr;
    }
    memory = allocator->Allocate(size);
  }
  return memory;
}
