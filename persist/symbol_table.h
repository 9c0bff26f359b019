// The per-operation mapping between host symbols and 16-bit indices.
#pragma once

#include <cstdint>

#include "host/value.h"

struct SymbolTable {
  uint32_t count = 0;         // entries in use
  HostHandle table = nullptr; // block of 32-bit host symbols, entry 0 first
  uint32_t capacity = 0;      // entries the block holds (save only)
};
