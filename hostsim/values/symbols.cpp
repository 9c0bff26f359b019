/*
 * Interns names in an open-addressed hash table and translates between a symbol's ordinal n and
 * the number shown outside. intern goes from name to folded hash to slot to ordinal, and last to
 * number; name goes from number to ordinal to stored spelling. The table holds ordinals alone, so
 * a change of numbering needs no rehash.
 */
#include "hostsim/values/symbols.h"

namespace hostsim {
namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names that SameFolded calls equal must hash alike, so the bytes are folded first: Name and name
// get one hash.
uint32_t FoldedHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<uint8_t>(Folded(c))) * 16777619u;
  return h;
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

}  // namespace

// Room for the new symbol is made before anything changes, so that running
// out of memory leaves the table as it was.
HostSymbol Symbols::intern(std::string_view name) {
  const uint32_t hash = FoldedHash(name);
  // Growing at half full keeps empty slots for the probe below to stop at. With 64 slots, the 33rd
  // name gives 66 > 64 and doubles the table.
  if (2 * (names_.size() + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  for (; slots_[i] != 0; i = (i + 1) & mask) {
    const uint32_t n = slots_[i];
    if (hashes_[n - 1] == hash && SameFolded(names_[n - 1], name)) return numberOf(n);
  }
  const auto n = static_cast<uint32_t>(names_.size() + 1);
  if (numberOf(n) == 0) return 0;  // the numbering has no number left
  if (names_.size() == names_.capacity()) names_.reserve(2 * names_.size() + 64);
  if (hashes_.size() == hashes_.capacity()) hashes_.reserve(2 * hashes_.size() + 64);
  names_.emplace_back(name);
  hashes_.push_back(hash);
  slots_[i] = n;
  return numberOf(n);
}

void Symbols::grow() {
  std::vector<uint32_t> slots(slots_.empty() ? 64 : 2 * slots_.size(), 0);
  const size_t mask = slots.size() - 1;
  for (uint32_t s = 1; s <= names_.size(); ++s) {
    size_t i = hashes_[s - 1] & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = s;
  }
  slots_.swap(slots);
}

// The pointer holds until an intern makes names_ reallocate.
const std::string* Symbols::name(HostSymbol symbol) const {
  const uint32_t n = ordinalOf(symbol);
  if (n == 0 || n > names_.size()) return nullptr;
  return &names_[n - 1];
}

// The limits keep the result within 32 bits: n = 3 gives 12 with stride 4 and 0x00030003 when
// colliding.
HostSymbol Symbols::numberOf(uint32_t n) const {
  switch (numbering_) {
    case SymbolNumbering::kDense:
      return n;
    case SymbolNumbering::kStride4:
      return n < (1u << 30) ? n * 4 : 0;
    case SymbolNumbering::kColliding:
      return n <= 0xFFFF ? n << 16 | n : 0;
    case SymbolNumbering::kHuge:
      return n != 0 ? UINT32_MAX - (n - 1) : 0;
    case SymbolNumbering::kNegative:
      return n < (1u << 31) ? 0x80000000u + n : 0;
  }
  return 0;
}

// Gives 0 for a number the numbering cannot produce, such as 6 with stride 4; name checks whether
// the ordinal was ever made.
uint32_t Symbols::ordinalOf(HostSymbol symbol) const {
  if (symbol == 0) return 0;
  switch (numbering_) {
    case SymbolNumbering::kDense:
      return symbol;
    case SymbolNumbering::kStride4:
      return symbol % 4 == 0 ? symbol / 4 : 0;
    case SymbolNumbering::kColliding:
      return symbol >> 16 == (symbol & 0xFFFF) ? symbol & 0xFFFF : 0;
    case SymbolNumbering::kHuge:
      return UINT32_MAX - symbol + 1;
    case SymbolNumbering::kNegative:
      return symbol > 0x80000000u ? symbol - 0x80000000u : 0;
  }
  return 0;
}

}  // namespace hostsim
