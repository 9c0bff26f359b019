#include "hostsim/symbols.h"

namespace hostsim {
namespace {

std::string folded(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

HostSymbol Symbols::intern(std::string_view name) {
  auto [it, added] = byFoldedName_.try_emplace(folded(name), 0);
  if (added) {
    names_.emplace_back(name);
    it->second = static_cast<HostSymbol>(names_.size());
  }
  return it->second;
}

const std::string* Symbols::name(HostSymbol symbol) const {
  if (symbol == 0 || symbol > names_.size()) return nullptr;
  return &names_[symbol - 1];
}

}  // namespace hostsim
