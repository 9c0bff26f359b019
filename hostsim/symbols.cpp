/*
 * Gives each distinct name, ASCII case aside, one number, and finds the name again from that
 * number. intern hashes the folded name and probes slots_ from there until it meets the symbol or
 * an empty slot; only an empty slot makes it append to names_ and hashes_. Symbols are not
 * removed, so a number once given stays good.
 */
#include "hostsim/symbols.h"

namespace hostsim {
namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

uint32_t FoldedHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  // The cast makes bytes above 127 hash alike whether char is signed or not.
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
  // Half the slots stay empty, so the probe below must end: 64 slots hold 32 symbols, and the next
  // call doubles them.
  if (2 * (names_.size() + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  for (; slots_[i] != 0; i = (i + 1) & mask) {
    const HostSymbol s = slots_[i];
    if (hashes_[s - 1] == hash && SameFolded(names_[s - 1], name)) return s;
  }
  if (names_.size() == names_.capacity()) names_.reserve(2 * names_.size() + 64);
  if (hashes_.size() == hashes_.capacity()) hashes_.reserve(2 * hashes_.size() + 64);
  names_.emplace_back(name);
  hashes_.push_back(hash);
  const auto symbol = static_cast<HostSymbol>(names_.size());
  slots_[i] = symbol;
  return symbol;
}

void Symbols::grow() {
  std::vector<HostSymbol> slots(slots_.empty() ? 64 : 2 * slots_.size(), 0);
  const size_t mask = slots.size() - 1;
  // The stored hashes are enough here, as the names are known to differ.
  for (uint32_t s = 1; s <= names_.size(); ++s) {
    size_t i = hashes_[s - 1] & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = s;
  }
  slots_.swap(slots);
}

// The pointer is good only until an intern makes names_ grow.
const std::string* Symbols::name(HostSymbol symbol) const {
  if (symbol == 0 || symbol > names_.size()) return nullptr;
  return &names_[symbol - 1];
}

}  // namespace hostsim
