// Memory for interface objects, from the host's allocator.
#pragma once

#include <cstdint>

#include "host/allocator.h"

// Asks the allocator for size bytes. While it gives nothing and the
// runtime's new-handler is installed, calls the handler (which may free
// memory or uninstall itself) and asks again, as the runtime's own
// allocation does. Null when the allocator gives nothing and no handler is
// left, or when the handler gives up by throwing.
void* AllocateWithRetry(HostAllocator* allocator, uint32_t size);
