// The per-operation mapping between host symbols and 16-bit indices.
//
// During a save every symbol that the writer meets is given the next
// index, in the order first met, and its table entry (length and Mac Roman
// name) is put together at once in `entries`, the bytes that follow the
// value in the file, a chain of chunks of their own. The lookup answers
// "which index has this symbol" in constant time and grows geometrically,
// so the cost per symbol stays flat however many there are. During a
// load the block holds the symbols read from the file, entry i the symbol
// of index i.
#pragma once

#include <cstdint>

#include "context/error_code.h"
#include "host/memory_interface.h"
#include "host/value.h"
#include "persist/chunk_chain.h"

struct Operation;

// Which index each symbol met so far has. Hosts most often number their
// symbols one after another as they are made, so while the numbers stay
// dense the index is found in a table indexed by the symbol's number: a
// subtraction, a comparison and a load. A new symbol is dense when its
// number, from the first symbol's number on, is below four times the
// symbols met or the keys the value's top property list announces (and
// at least 128), and, with such keys, where the spacing of the symbols
// met would take the keys still to come is below that too; the table
// then grows to cover it, at least doubling, so
// that a host that numbers with gaps (every fourth number, say) still
// makes it grow only a logarithmic number of times. The first symbol that
// is not dense, and every new symbol after it that the table does not
// cover already, goes to open addressing keyed by symbol, which doubles
// when half full. Both live in handles of the host's, reached through the
// handle directly like the load's block, but for the direct table's first
// size (128 numbers), which the lookup holds itself, so that a save of
// few symbols asks the host for no memory of the lookup's; the direct
// table holds at most 8 numbers of 4 bytes a symbol, no more than open
// addressing at its fullest before it doubles (4 slots of 8 bytes a
// symbol).
class SymbolLookup {
 public:
  // The direct table's least size (512 bytes, as the first slots).
  static constexpr uint32_t kFirstDirectCount = 128;

  SymbolLookup() = default;
  // It points into itself.
  SymbolLookup(const SymbolLookup&) = delete;
  SymbolLookup& operator=(const SymbolLookup&) = delete;

  // The index of symbol, or -1 when it is not in the lookup.
  int32_t Find(HostSymbol symbol) const {
    const uint32_t at = symbol - base_;  // below base_: far beyond the table
    if (at < directCount_) return static_cast<int32_t>(Direct()[at]) - 1;
    return FindHashed(symbol);
  }
  // Takes note that a value tells it may hold `count` distinct symbols:
  // once the symbols met show how far apart the host numbers them, room
  // is made for as many at once. Asks nothing of the host.
  void ReserveFor(uint32_t count) {
    if (count > hint_) hint_ = count;
  }
  // Records that symbol, not in the lookup yet, has index, the symbols
  // before it being the `index` others; false when memory is lacking, the
  // lookup unchanged. A number that the direct table covers takes one
  // store.
  bool Add(HostMemoryInterface* memory, HostSymbol symbol, uint32_t index) {
    return AddDirect(symbol, index) || AddOutside(memory, symbol, index);
  }
  // Add where the direct table covers the number; false, the lookup
  // unchanged, where it does not.
  bool AddDirect(HostSymbol symbol, uint32_t index) {
    const uint32_t at = symbol - base_;
    if (at >= directCount_) return false;
    Direct()[at] = index + 1;
    return true;
  }
  // Add for a number outside the direct table as it stands.
  [[gnu::noinline]] bool AddOutside(HostMemoryInterface* memory, HostSymbol symbol, uint32_t index);
  // The bytes of the host's handles it holds.
  uint64_t Bytes() const;
  // Gives the memory back.
  void Clear(HostMemoryInterface* memory);

 private:
  struct Slot {
    HostSymbol symbol;
    uint32_t indexPlusOne;  // 0: empty
  };
  int32_t FindHashed(HostSymbol symbol) const {
    if (slots_ == nullptr) return -1;
    const Slot* slots = Slots();
    for (uint32_t i = Home(symbol);; i = (i + 1) & mask_) {
      const Slot& slot = slots[i];
      if (slot.indexPlusOne == 0) return -1;
      if (slot.symbol == symbol) return static_cast<int32_t>(slot.indexPlusOne - 1);
    }
  }
  uint32_t Home(HostSymbol symbol) const {
    // A finaliser that mixes every bit of the number into every bit of
    // the home, so that no way of numbering, by strides or with equal
    // halves, puts many symbols in one chain.
    uint32_t h = symbol;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h & mask_;
  }
  // Makes room for symbol beside count others.
  bool MakeRoom(HostMemoryInterface* memory, HostSymbol symbol, uint32_t count);
  // Records that symbol has index; there must be room (MakeRoom).
  void Insert(HostSymbol symbol, uint32_t index) {
    if (symbol - base_ < directCount_) {
      Direct()[symbol - base_] = index + 1;
      return;
    }
    InsertHashed(symbol, index);
    ++hashed_;
  }
  // The direct table to `newCount` numbers, its entries kept.
  bool GrowDirect(HostMemoryInterface* memory, uint32_t newCount);
  // Open addressing to `newCount` slots, its symbols kept.
  bool GrowHashed(HostMemoryInterface* memory, uint32_t newCount);
  void InsertHashed(HostSymbol symbol, uint32_t index);
  uint32_t* Direct() const { return static_cast<uint32_t*>(*direct_); }
  // The direct table in the lookup itself, reached as a handle is: through
  // a pointer to its master pointer, so that Find takes the same steps
  // for either.
  HostHandle OwnDirect() { return &ownMaster_; }
  Slot* Slots() const { return static_cast<Slot*>(*slots_); }

  // Indexed by the symbol's number less base_: its index + 1, 0 for a
  // symbol not met.
  HostHandle direct_ = nullptr;
  HostSymbol base_ = 0;       // the first symbol's number
  uint32_t directCount_ = 0;  // the numbers it covers, base_ on
  // The symbols outside the direct table; while it holds none, the direct
  // table may still grow.
  HostHandle slots_ = nullptr;
  uint32_t mask_ = 0;                // slot count - 1; the slot count is a power of two
  uint32_t hashed_ = 0;              // symbols in the slots
  uint32_t hint_ = 0;                // distinct symbols a value announced
  uint32_t own_[kFirstDirectCount];  // zeroed when it becomes the direct table
  void* ownMaster_ = own_;
};

struct SymbolTable {
  explicit SymbolTable(HostMemoryInterface* memory)
      : entries(memory, ChunkChain::Sizes::kDoubling) {}

  uint32_t count = 0;  // entries in use
  // save: the last entry's name is in place but not counted yet
  // (FinishEntries)
  bool entryPending = false;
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
// SymbolToIndex for a symbol that is not in the table yet: its index, or
// the error code negated. One result in a register, so that the writer's
// loop keeps no slot in memory for it.
int32_t AddSymbol(Operation& op, HostSymbol symbol);
// Counts the last new symbol's entry in `entries`: once every symbol is
// in, before the entries are read.
void FinishEntries(SymbolTable& table);

// The symbol at index during a load; the caller has checked index against
// the count.
inline HostSymbol IndexToSymbol(const SymbolTable& symbols, uint16_t index) {
  return static_cast<const HostSymbol*>(*symbols.table)[index];
}
