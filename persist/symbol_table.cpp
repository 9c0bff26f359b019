#include "persist/symbol_table.h"

#include <cstring>

#include "persist/byte_order.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/text_conversion.h"

namespace {

constexpr uint32_t kFirstLookupSlots = 64;

}  // namespace

bool SymbolLookup::ReserveFor(HostMemoryInterface* memory, uint32_t count) {
  // As many as the first slots hold are left to the first symbol: a small
  // value's calls stay as they were.
  if (uint64_t{count} * 2 <= kFirstLookupSlots) return true;
  uint32_t slots = kFirstLookupSlots;
  while (uint64_t{count} * 2 > slots) slots *= 2;
  if (slots_ != nullptr && slots <= mask_ + 1) return true;
  return Grow(memory, slots);
}

// To `newCount` slots, or twice as many as now when 0.
bool SymbolLookup::Grow(HostMemoryInterface* memory, uint32_t newCount) {
  const uint32_t slotCount = slots_ != nullptr ? mask_ + 1 : 0;
  if (newCount == 0) newCount = slotCount == 0 ? kFirstLookupSlots : slotCount * 2;
  const HostHandle grown = memory->NewHandle(newCount * static_cast<uint32_t>(sizeof(Slot)));
  if (grown == nullptr) return false;
  std::memset(*grown, 0, newCount * sizeof(Slot));
  const HostHandle old = slots_;
  slots_ = grown;
  mask_ = newCount - 1;
  if (old != nullptr) {
    const Slot* oldSlots = static_cast<const Slot*>(*old);
    for (uint32_t i = 0; i < slotCount; ++i) {
      if (oldSlots[i].indexPlusOne != 0) Insert(oldSlots[i].symbol, oldSlots[i].indexPlusOne - 1);
    }
    memory->FreeHandle(old);
  }
  return true;
}

void SymbolLookup::Insert(HostSymbol symbol, uint32_t index) {
  Slot* slots = Slots();
  uint32_t i = Home(symbol);
  while (slots[i].indexPlusOne != 0) i = (i + 1) & mask_;
  slots[i] = {symbol, index + 1};
}

void SymbolLookup::Clear(HostMemoryInterface* memory) {
  if (slots_ != nullptr) memory->FreeHandle(slots_);
  slots_ = nullptr;
  mask_ = 0;
}

ErrorCode SymbolToIndex(Operation& op, uint16_t* index, HostSymbol symbol) {
  const int32_t found = op.symbols.lookup.Find(symbol);
  if (found < 0) return AddSymbol(op, index, symbol);
  *index = static_cast<uint16_t>(found);
  return error::kOk;
}

ErrorCode AddSymbol(Operation& op, uint16_t* index, HostSymbol symbol) {
  SymbolTable& t = op.symbols;
  // A new symbol. Refusals that would make a wrong file come first, while
  // nothing has changed.
  if (t.count >= format::kMaxSymbols) return error::kFromLingo;

  // The entry: the name's length with its zero byte, then the name in Mac
  // Roman and the zero byte, taken from the host straight into place. It
  // is asked for with one byte more than the table's 63-byte name buffer,
  // so that a longer name shows up as 63 characters instead of being cut
  // silently.
  constexpr uint32_t kAsked = format::kSymbolTextBufferSize + 1;
  if (ErrorCode e = t.entries.Reserve(format::kNameLengthSize + kAsked)) return e;
  uint8_t* entry = t.entries.End();
  char* name = reinterpret_cast<char*>(entry + format::kNameLengthSize);
  name[0] = '\0';  // a host that writes nothing gives an empty name
  // A symbol stored without its name would load as some other symbol.
  if (op.services.value->SymbolToText(symbol, name, kAsked) != kStatusOk) {
    return error::kFromLingo;
  }
  // The length, then whether any byte needs converting, 8 bytes at a
  // time over a name that is most often a few ASCII letters.
  const void* zero = std::memchr(name, '\0', kAsked);
  const uint32_t length =
      zero == nullptr ? kAsked : static_cast<uint32_t>(static_cast<const char*>(zero) - name);
  if (length > format::kMaxSymbolNameLength) return error::kFromLingo;
  uint64_t bytes = 0;
  uint32_t at = 0;
  for (; length - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, name + at, sizeof(word));
    bytes |= word;
  }
  for (; at < length; ++at) bytes |= static_cast<unsigned char>(name[at]);
  const bool upper = (bytes & 0x8080808080808080u) != 0;
  if (!t.lookup.Reserve(op.services.memory, t.count)) return error::kMemory;
  const uint32_t stored = length + 1;
  name[length] = '\0';
  StoreBe16(entry, static_cast<uint16_t>(stored));
  if (upper) ConvertText(name, stored, kWindowsToMac);
  t.entries.Advance(format::kNameLengthSize + stored);

  const uint32_t last = t.count++;
  t.lookup.Insert(symbol, last);
  *index = static_cast<uint16_t>(last);
  return error::kOk;
}
