// The per-operation mapping between host symbols and 16-bit indices.
//
// During a save the block holds the symbols in the order the writer first
// met them, and a hash index beside it answers "which index has this
// symbol" in constant time, giving exactly the indices that a search of the
// block from entry 0 would give. During a load the block holds the symbols
// read from the file and the index is not used.
#pragma once

#include <cstdint>

#include "host/memory_interface.h"
#include "host/value.h"
#include "scripting/error_code.h"

struct Operation;

// Open addressing over the symbols that are in the block, keyed by symbol.
// Its slots live in a handle of the host's, reached through the handle
// directly like the block itself.
class SymbolLookup {
 public:
  // The index of symbol, or -1 when it is not in the table.
  int32_t Find(HostSymbol symbol) const;
  // Makes room for one more symbol; false when memory is lacking.
  bool Reserve(HostMemoryInterface* memory, uint32_t count);
  // Records that symbol has index; there must be room (Reserve).
  void Insert(HostSymbol symbol, uint32_t index);
  // Gives the memory back.
  void Clear(HostMemoryInterface* memory);

 private:
  struct Slot {
    HostSymbol symbol;
    uint32_t indexPlusOne;  // 0: empty
  };
  uint32_t Home(HostSymbol symbol) const;
  Slot* Slots() const { return static_cast<Slot*>(*slots_); }

  HostHandle slots_ = nullptr;
  uint32_t mask_ = 0;  // slot count - 1; the slot count is a power of two
};

struct SymbolTable {
  uint32_t count = 0;          // entries in use
  HostHandle table = nullptr;  // block of 32-bit host symbols, entry 0 first
  uint32_t capacity = 0;       // entries the block holds (save only)
  SymbolLookup lookup;         // symbol to index (save only)
};

// Stores the index of symbol, adding the symbol at the end when it is new.
// Returns 0; 9000 when the block cannot grow; 5002 when the symbol cannot
// be stored: a 65,537th distinct symbol, or a name longer than 62
// characters, which the table's 63-byte name buffer would cut.
ErrorCode SymbolToIndex(Operation& op, /*out*/ uint16_t* index, HostSymbol symbol);

// The symbol at index; the caller has checked index against the count.
HostSymbol IndexToSymbol(const Operation& op, uint16_t index);
