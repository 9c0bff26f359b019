#include "persist/symbol_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "persist/byte_order.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/text_conversion.h"

namespace {

constexpr uint32_t kFirstLookupSlots = 64;
// How many numbers the direct table may cover for each symbol: 4 bytes a
// number against at least two slots of 8 bytes a symbol in open
// addressing.
constexpr uint32_t kFirstDirectCount = SymbolLookup::kFirstDirectCount;
constexpr uint64_t kDirectNumbersPerSymbol = 4;

// A name is asked for with one byte more than the table's 63-byte name
// buffer, so that a longer name shows up as 63 characters instead of
// being cut silently.
constexpr uint32_t kAskedNameBytes = format::kSymbolTextBufferSize + 1;
static_assert(kAskedNameBytes % sizeof(uint64_t) == 0);

struct NameScan {
  uint32_t length;  // bytes before the first zero byte; kAskedNameBytes when none
  bool upper;       // one of them has its top bit set: the name needs converting
};

// The scan by words of 8 bytes from `from` (a multiple of 8), the bytes
// before it plain ASCII unless `upper`.
[[gnu::noinline]] NameScan ScanFrom(const char* name, uint32_t from, bool upper) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  constexpr uint64_t kTop = 0x8080808080808080u;
  uint64_t bytes = upper ? kTop : 0;
  for (uint32_t at = from; at < kAskedNameBytes; at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, name + at, sizeof(word));
    // The top bit of exactly each zero byte (no carry crosses a byte).
    const uint64_t zeros = ~(((word & kLow7) + kLow7) | word | kLow7);
    if (zeros == 0) {
      bytes |= word;
      continue;
    }
    // The bytes before the first zero in memory, the low ones of a
    // little-endian word, the high ones of a big-endian word.
    uint32_t before = 0;
    uint64_t kept = 0;
    if constexpr (std::endian::native == std::endian::little) {
      before = static_cast<uint32_t>(std::countr_zero(zeros)) / 8;
      kept = before == 0 ? 0 : word & (~uint64_t{0} >> (64 - 8 * before));
    } else {
      before = static_cast<uint32_t>(std::countl_zero(zeros)) / 8;
      kept = before == 0 ? 0 : word & (~uint64_t{0} << (64 - 8 * before));
    }
    return {at + before, ((bytes | kept) & kTop) != 0};
  }
  return {kAskedNameBytes, (bytes & kTop) != 0};
}

// The name's length and whether it needs converting, in one pass over a
// name that is most often a few ASCII letters: its first 16 bytes at once
// where the machine can, then 8 bytes a step.
[[gnu::always_inline]] inline NameScan ScanName(const char* name) {
#if defined(__SSE2__)
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
  const auto zeros =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_setzero_si128())));
  const auto tops = static_cast<uint32_t>(_mm_movemask_epi8(first));
  if (zeros != 0) {
    const auto length = static_cast<uint32_t>(std::countr_zero(zeros));
    return {length, (tops & ((1u << length) - 1)) != 0};
  }
  // No zero byte among the first 16: the rest goes by words, knowing
  // whether these need converting.
  return ScanFrom(name, 16, tops != 0);
#else
  return ScanFrom(name, 0, false);
#endif
}

}  // namespace

bool SymbolLookup::MakeRoom(HostMemoryInterface* memory, HostSymbol symbol, uint32_t count) {
  // The symbols that the lookup is asked to hold: those met, this one,
  // as many as the value announced, and never more than a file holds.
  const uint64_t symbols =
      std::min<uint64_t>(std::max<uint64_t>(uint64_t{count} + 1, hint_), format::kMaxSymbols);
  const uint64_t limit = std::max<uint64_t>(kFirstDirectCount, kDirectNumbersPerSymbol * symbols);
  if (directCount_ == 0 && hashed_ == 0) base_ = symbol;  // the first symbol
  const uint32_t at = symbol - base_;                     // below base_: far beyond
  // The announced symbols still to come are taken to follow as far apart
  // as those met so far.
  const uint64_t apart = count > 0 ? (uint64_t{at} + count - 1) / count : 1;
  const uint64_t announcedEnd =
      hint_ > count && count > 0 ? uint64_t{at} + uint64_t{hint_ - count} * apart : 0;
  // Dense: this number, and where that spacing takes the announced
  // symbols, within the limit; a host whose numbers leap (the same bits
  // in both halves, say) goes to open addressing at its second symbol
  // instead of making a large table that holds two.
  if (hashed_ == 0 && at < limit && announcedEnd <= limit) {
    // Dense numbers: the direct table covers this one, at least doubling
    // (at most twice the limit: at < limit, and the table, which does not
    // cover at, is smaller still), or at once the numbers that the
    // announced symbols take when they follow it.
    const uint64_t least =
        std::max({uint64_t{at} + 1, uint64_t{directCount_} * 2, uint64_t{kFirstDirectCount}});
    // A host that numbers with a stride makes the table grow to the
    // announced symbols' end at once instead of copying it as it doubles.
    // The first symbol tells no spacing: it takes the lookup's own table,
    // and the first that this does not cover sizes the table for the rest.
    const uint64_t wanted = announcedEnd > least ? announcedEnd : least;
    // Only a hint: without its memory the table grows as it goes.
    if (wanted > least && GrowDirect(memory, static_cast<uint32_t>(wanted))) return true;
    return GrowDirect(memory, static_cast<uint32_t>(least));
  }
  // At most half full, so that probes stay short and always end.
  if (slots_ != nullptr && (uint64_t{hashed_} + 1) * 2 <= uint64_t{mask_} + 1) return true;
  const uint32_t doubled = slots_ != nullptr ? (mask_ + 1) * 2 : kFirstLookupSlots;
  if (slots_ == nullptr && hint_ > count) {
    uint32_t slots = kFirstLookupSlots;
    while (uint64_t{hint_ - count} * 2 > slots) slots *= 2;
    if (slots > doubled && GrowHashed(memory, slots)) return true;
  }
  return GrowHashed(memory, doubled);
}

bool SymbolLookup::GrowDirect(HostMemoryInterface* memory, uint32_t newCount) {
  // The lookup's own table where the first size does.
  const HostHandle grown =
      direct_ == nullptr && newCount <= kFirstDirectCount
          ? OwnDirect()
          : memory->NewHandle(newCount * static_cast<uint32_t>(sizeof(uint32_t)));
  if (grown == nullptr) return false;
  uint32_t* entries = static_cast<uint32_t*>(*grown);
  if (direct_ != nullptr) {
    std::memcpy(entries, Direct(), directCount_ * sizeof(uint32_t));
    if (direct_ != OwnDirect()) memory->FreeHandle(direct_);
  }
  std::memset(entries + directCount_, 0, (newCount - directCount_) * sizeof(uint32_t));
  direct_ = grown;
  directCount_ = newCount;
  return true;
}

bool SymbolLookup::GrowHashed(HostMemoryInterface* memory, uint32_t newCount) {
  const uint32_t slotCount = slots_ != nullptr ? mask_ + 1 : 0;
  const HostHandle grown = memory->NewHandle(newCount * static_cast<uint32_t>(sizeof(Slot)));
  if (grown == nullptr) return false;
  std::memset(*grown, 0, newCount * sizeof(Slot));
  const HostHandle old = slots_;
  slots_ = grown;
  mask_ = newCount - 1;
  if (old != nullptr) {
    const Slot* oldSlots = static_cast<const Slot*>(*old);
    for (uint32_t i = 0; i < slotCount; ++i) {
      if (oldSlots[i].indexPlusOne != 0) {
        InsertHashed(oldSlots[i].symbol, oldSlots[i].indexPlusOne - 1);
      }
    }
    memory->FreeHandle(old);
  }
  return true;
}

void SymbolLookup::InsertHashed(HostSymbol symbol, uint32_t index) {
  Slot* slots = Slots();
  uint32_t i = Home(symbol);
  while (slots[i].indexPlusOne != 0) i = (i + 1) & mask_;
  slots[i] = {symbol, index + 1};
}

uint64_t SymbolLookup::Bytes() const {
  const bool hostDirect = direct_ != nullptr && direct_ != &ownMaster_;
  return (hostDirect ? uint64_t{directCount_} * sizeof(uint32_t) : 0) +
         (slots_ != nullptr ? (uint64_t{mask_} + 1) * sizeof(Slot) : 0);
}

void SymbolLookup::Clear(HostMemoryInterface* memory) {
  if (direct_ != nullptr && direct_ != OwnDirect()) memory->FreeHandle(direct_);
  if (slots_ != nullptr) memory->FreeHandle(slots_);
  direct_ = nullptr;
  base_ = 0;
  directCount_ = 0;
  slots_ = nullptr;
  mask_ = 0;
  hashed_ = 0;
  hint_ = 0;
}

bool SymbolLookup::AddOutside(HostMemoryInterface* memory, HostSymbol symbol, uint32_t index) {
  // Once open addressing holds a symbol the direct table no longer grows,
  // and while the slots are at most half full this one goes there at once.
  if (hashed_ != 0 && (uint64_t{hashed_} + 1) * 2 <= uint64_t{mask_} + 1) {
    InsertHashed(symbol, index);
    ++hashed_;
    return true;
  }
  if (!MakeRoom(memory, symbol, index)) return false;
  Insert(symbol, index);
  return true;
}

ErrorCode SymbolToIndex(Operation& op, uint16_t* index, HostSymbol symbol) {
  int32_t found = op.symbols.lookup.Find(symbol);
  if (found < 0) {
    found = AddSymbol(op, symbol);
    if (found < 0) return ErrorCode(-found);
  }
  *index = static_cast<uint16_t>(found);
  return error::kOk;
}

namespace {

// CommitPendingEntry for every name but the commonest: one of 16 bytes
// or more, or one with a letter to convert.
[[gnu::noinline]] void CommitScannedEntry(SymbolTable& t) {
  uint8_t* const entry = t.entries.End();
  char* const name = reinterpret_cast<char*>(entry + format::kNameLengthSize);
  const NameScan scan = ScanName(name);
  const uint32_t stored = scan.length + 1;  // its zero byte too
  if (scan.upper) ConvertText(name, stored, kWindowsToMac);
  StoreBe16(entry, static_cast<uint16_t>(stored));
  t.entries.Advance(format::kNameLengthSize + stored);
}

// The pending entry counted as the table's: its name, which the host
// wrote into place and which has a zero byte among its first 63, scanned,
// converted where it needs it, and its length stored. The flag is the
// caller's to clear or set again.
[[gnu::always_inline]] inline void CommitPendingEntry(SymbolTable& t) {
#if defined(__SSE2__)
  uint8_t* const entry = t.entries.End();
  const __m128i first =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + format::kNameLengthSize));
  const auto zeros =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_setzero_si128())));
  const auto tops = static_cast<uint32_t>(_mm_movemask_epi8(first));
  // The commonest name: a zero byte among its first 16 and no top bit set
  // up to it (zeros ^ (zeros - 1) has the bits up to the first zero byte's,
  // whose own top bit is clear).
  if (zeros != 0 && (tops & (zeros ^ (zeros - 1))) == 0) {
    const uint32_t stored = static_cast<uint32_t>(std::countr_zero(zeros)) + 1;
    t.entries.Advance(format::kNameLengthSize + stored);
    StoreBe16(entry, static_cast<uint16_t>(stored));
    return;
  }
#endif
  CommitScannedEntry(t);
}

// A new name refused once the pending one is counted: nothing is pending.
int32_t Refuse(SymbolTable& t, ErrorCode e) {
  t.entryPending = false;
  return -e.value();
}

// The new symbol added past the host's call, its name in place: its index,
// or the error code negated. The entry stays pending.
[[gnu::always_inline]] inline int32_t AddPending(Operation& op, HostSymbol symbol) {
  SymbolTable& t = op.symbols;
  const uint32_t index = t.count;
  if (!t.lookup.Add(op.services.memory, symbol, index)) return Refuse(t, error::kMemory);
  t.count = index + 1;
  t.entryPending = true;
  return static_cast<int32_t>(index);
}

// AddSymbol for a name without a zero byte where the one byte read looks:
// a name too long to store, or one after which the host wrote more.
[[gnu::noinline]] int32_t AddScannedName(Operation& op, HostSymbol symbol) {
  const NameScan scan =
      ScanName(reinterpret_cast<const char*>(op.symbols.entries.End() + format::kNameLengthSize));
  if (scan.length > format::kMaxSymbolNameLength) return Refuse(op.symbols, error::kFromLingo);
  return AddPending(op, symbol);
}

// AddSymbol for a number that the direct table does not cover.
[[gnu::noinline]] int32_t AddSymbolOutside(Operation& op, HostSymbol symbol) {
  return AddPending(op, symbol);
}

}  // namespace

void FinishEntries(SymbolTable& t) {
  if (!t.entryPending) return;
  CommitPendingEntry(t);
  t.entryPending = false;
}

// Every new name takes this step: its common path keeps only the
// operation and the symbol through the host's call, and leaves each rare
// step (a new chunk, a lookup that grows, a name to look at closely) to a
// call at its end, so that it saves few registers. The name is read for
// its length only when the next new name comes (or the save finishes):
// read right after the host's writes, the 16 bytes of the scan would wait
// for those writes to land, each one of them.
int32_t AddSymbol(Operation& op, HostSymbol symbol) {
  SymbolTable& t = op.symbols;
  // A new symbol. Refusals that would make a wrong file come first, while
  // nothing has changed.
  if (t.count >= format::kMaxSymbols) return -error::kFromLingo.value();
  // The last new name counted; its flag stays set for this one, which
  // each path below adds (setting it) or refuses (clearing it).
  if (t.entryPending) CommitPendingEntry(t);

  // The entry: the name's length with its zero byte, then the name in Mac
  // Roman and the zero byte, taken from the host straight into place.
  if (ErrorCode e = t.entries.Reserve(format::kNameLengthSize + kAskedNameBytes)) {
    return Refuse(t, e);
  }
  {
    char* name = reinterpret_cast<char*>(t.entries.End() + format::kNameLengthSize);
    // Zeros first: a host that writes nothing gives an empty name, and the
    // scan reads whole words of what the host left.
    std::memset(name, 0, kAskedNameBytes);
    // A symbol stored without its name would load as some other symbol.
    if (op.services.value->SymbolToText(symbol, name, kAskedNameBytes) != kStatusOk) {
      return Refuse(t, error::kFromLingo);
    }
  }
  // The entry's place read again rather than held through the host's call.
  // A zero at the last place a name may end tells, in one byte, a name
  // short enough to store.
  const uint8_t* const name = t.entries.End() + format::kNameLengthSize;
  if (name[format::kMaxSymbolNameLength] != 0) return AddScannedName(op, symbol);
  const uint32_t index = t.count;
  if (!t.lookup.AddDirect(symbol, index)) return AddSymbolOutside(op, symbol);
  t.count = index + 1;
  t.entryPending = true;
  return static_cast<int32_t>(index);
}
