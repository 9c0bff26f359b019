#include "hostsim/symbols.h"

namespace hostsim {
namespace {

void fold(std::string_view name, std::string* key) {
  key->assign(name);
  for (char& c : *key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

// The folded name goes into a buffer kept for the purpose, so a lookup of
// a known symbol copies nothing to the heap; only a new symbol stores its
// names.
HostSymbol Symbols::intern(std::string_view name) {
  fold(name, &scratch_);
  if (auto it = byFoldedName_.find(scratch_); it != byFoldedName_.end()) return it->second;
  names_.emplace_back(name);
  try {
    const auto symbol = static_cast<HostSymbol>(names_.size());
    byFoldedName_.emplace(scratch_, symbol);
    return symbol;
  } catch (...) {
    names_.pop_back();  // both or neither
    throw;
  }
}

const std::string* Symbols::name(HostSymbol symbol) const {
  if (symbol == 0 || symbol > names_.size()) return nullptr;
  return &names_[symbol - 1];
}

}  // namespace hostsim
