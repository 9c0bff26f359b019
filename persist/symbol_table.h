// The per-operation mapping between host symbols and 16-bit indices.
//
// During a save every symbol that the writer meets is given the next
// index, in the order first met, and its table entry (length and Mac Roman
// name) is put together at once in `entries`, the bytes that follow the
// value in the file, a chain of chunks of their own. A hash index answers
// "which index has this symbol" in constant time and grows geometrically,
// so the cost per symbol stays flat however many there are. During a
// load the block holds the symbols read from the file, entry i the symbol
// of index i.
#pragma once

#include <cstdint>

#include "host/memory_interface.h"
#include "host/value.h"
#include "persist/chunk_chain.h"
#include "scripting/error_code.h"

struct Operation;

// Open addressing over the symbols met so far, keyed by symbol. Its slots
// live in a handle of the host's, reached through the handle directly like
// the load's block.
class SymbolLookup {
 public:
  // The index of symbol, or -1 when it is not in the table.
  int32_t Find(HostSymbol symbol) const {
    if (slots_ == nullptr) return -1;
    const Slot* slots = Slots();
    for (uint32_t i = Home(symbol);; i = (i + 1) & mask_) {
      const Slot& slot = slots[i];
      if (slot.indexPlusOne == 0) return -1;
      if (slot.symbol == symbol) return static_cast<int32_t>(slot.indexPlusOne - 1);
    }
  }
  // Makes room for one more symbol beside count; false when memory is
  // lacking.
  bool Reserve(HostMemoryInterface* memory, uint32_t count) {
    // At most half full, so that probes stay short and always end.
    if (slots_ != nullptr && uint64_t{count + 1} * 2 <= uint64_t{mask_} + 1) return true;
    return Grow(memory);
  }
  // Room for `count` symbols in one step, for a value that tells how many
  // it may hold; false when memory is lacking, the lookup unchanged. A
  // count that the first slots hold changes nothing.
  bool ReserveFor(HostMemoryInterface* memory, uint32_t count);
  // Records that symbol has index; there must be room (Reserve).
  void Insert(HostSymbol symbol, uint32_t index);
  // Gives the memory back.
  void Clear(HostMemoryInterface* memory);

 private:
  struct Slot {
    HostSymbol symbol;
    uint32_t indexPlusOne;  // 0: empty
  };
  uint32_t Home(HostSymbol symbol) const {
    // Host symbols are often small consecutive numbers: kept in order they
    // fill neighbouring slots, which a value's many symbols then find in
    // memory already at hand. The upper bits are folded in for hosts whose
    // symbols are addresses.
    return (symbol ^ (symbol >> 16)) & mask_;
  }
  bool Grow(HostMemoryInterface* memory, uint32_t slotCount = 0);
  Slot* Slots() const { return static_cast<Slot*>(*slots_); }

  HostHandle slots_ = nullptr;
  uint32_t mask_ = 0;  // slot count - 1; the slot count is a power of two
};

struct SymbolTable {
  explicit SymbolTable(HostMemoryInterface* memory)
      : entries(memory, ChunkChain::Sizes::kDoubling) {}

  uint32_t count = 0;          // entries in use
  HostHandle table = nullptr;  // load: block of 32-bit host symbols, entry 0 first
  SymbolLookup lookup;         // save: symbol to index
  ChunkChain entries;          // save: the table's bytes as the file holds them
};

// Stores the index of symbol, adding the symbol and its table entry at the
// end when it is new. Returns 0; 9000 when the table cannot grow; 5002
// when the symbol cannot be stored: a 65,537th distinct symbol, a name the
// host does not give, or a name longer than 62 characters, which the
// table's 63-byte name buffer would cut.
ErrorCode SymbolToIndex(Operation& op, /*out*/ uint16_t* index, HostSymbol symbol);
// SymbolToIndex for a symbol that is not in the table yet.
ErrorCode AddSymbol(Operation& op, /*out*/ uint16_t* index, HostSymbol symbol);

// The symbol at index during a load; the caller has checked index against
// the count.
inline HostSymbol IndexToSymbol(const SymbolTable& symbols, uint16_t index) {
  return static_cast<const HostSymbol*>(*symbols.table)[index];
}
