// The symbol table: a block of host symbols in a movable handle, grown in
// steps of 25 entries, and a hash index beside it for the save.
#include "persist/symbol_table.h"

#include <cstring>
#include <new>

#include "persist/saved_value_format.h"
#include "scripting/scripting_interface.h"

namespace {

constexpr uint32_t kGrowthStep = 25;
constexpr uint32_t kEntrySize = sizeof(HostSymbol);
constexpr uint32_t kFirstLookupSlots = 64;

HostSymbol* Block(HostHandle table) { return static_cast<HostSymbol*>(*table); }

// True when the host's name of symbol fits the 63-byte buffer in which the
// save takes it. Asked with one byte more, so that a longer name shows up
// as 63 characters instead of being cut silently.
bool NameFits(ScriptingInterface& si, HostSymbol symbol) {
  char name[format::kSymbolTextBufferSize + 1] = {};
  si.value->SymbolToText(symbol, name, sizeof(name));
  return strnlen(name, sizeof(name)) <= format::kMaxSymbolNameLength;
}

}  // namespace

uint32_t SymbolLookup::Home(HostSymbol symbol) const {
  // Fibonacci hashing: host symbols are often small consecutive numbers.
  return (symbol * 2654435769u) & mask_;
}

int32_t SymbolLookup::Find(HostSymbol symbol) const {
  if (!slots_) return -1;
  for (uint32_t i = Home(symbol);; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.indexPlusOne == 0) return -1;
    if (slot.symbol == symbol) return static_cast<int32_t>(slot.indexPlusOne - 1);
  }
}

bool SymbolLookup::Reserve(uint32_t count) {
  const uint32_t slotCount = slots_ ? mask_ + 1 : 0;
  // At most half full, so that probes stay short and always end.
  if (uint64_t{count + 1} * 2 <= slotCount) return true;
  const uint32_t newCount = slotCount == 0 ? kFirstLookupSlots : slotCount * 2;
  std::unique_ptr<Slot[]> old = std::move(slots_);
  slots_.reset(new (std::nothrow) Slot[newCount]());
  if (!slots_) {
    slots_ = std::move(old);
    return false;
  }
  mask_ = newCount - 1;
  for (uint32_t i = 0; i < slotCount; ++i) {
    if (old[i].indexPlusOne != 0) Insert(old[i].symbol, old[i].indexPlusOne - 1);
  }
  return true;
}

void SymbolLookup::Insert(HostSymbol symbol, uint32_t index) {
  uint32_t i = Home(symbol);
  while (slots_[i].indexPlusOne != 0) i = (i + 1) & mask_;
  slots_[i] = {symbol, index + 1};
}

void SymbolLookup::Clear() {
  slots_.reset();
  mask_ = 0;
}

ErrorCode SymbolToIndex(ScriptingInterface& si, uint16_t* index, HostSymbol symbol) {
  SymbolTable& t = si.symbols;
  const int32_t found = t.lookup.Find(symbol);
  if (found >= 0) {
    *index = static_cast<uint16_t>(found);
    return error::kOk;
  }
  // A new symbol. Refusals that would make a wrong file come first, while
  // nothing has changed.
  if (t.count >= format::kMaxSymbols) return error::kFromLingo;
  if (!NameFits(si, symbol)) return error::kFromLingo;
  if (!t.lookup.Reserve(t.count)) return error::kMemory;

  ++t.count;
  if (t.capacity < t.count) {
    if (t.table == nullptr) {
      t.capacity = kGrowthStep;
      t.table = si.memory->NewHandle(t.capacity * kEntrySize);
      if (t.table == nullptr) return error::kMemory;
    } else {
      t.capacity += kGrowthStep;
      // Unlike a status, nonzero means done.
      if (si.memory->ResizeHandle(t.table, t.capacity * kEntrySize) == 0) {
        return error::kMemory;
      }
    }
  }
  const uint32_t last = t.count - 1;
  Block(t.table)[last] = symbol;
  t.lookup.Insert(symbol, last);
  *index = static_cast<uint16_t>(last);
  return error::kOk;
}

HostSymbol IndexToSymbol(ScriptingInterface& si, uint16_t index) {
  return Block(si.symbols.table)[index];
}
