// The host's symbol table. Symbols are small nonzero numbers; names are
// Windows-1252 bytes, compared without regard to the case of the ASCII
// letters (as Lingo compares them: #Name and #name are one symbol), and a
// symbol keeps the spelling it was first interned with. Letters outside
// ASCII keep their case: #été and #Été are two symbols.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/value.h"

namespace hostsim {

class Symbols {
 public:
  HostSymbol intern(std::string_view name);
  // The name of a symbol, or null when the number is no symbol.
  const std::string* name(HostSymbol symbol) const;

 private:
  std::vector<std::string> names_;  // symbol n is names_[n - 1]
  std::unordered_map<std::string, HostSymbol> byFoldedName_;
  std::string scratch_;  // the folded name of the lookup in progress
};

}  // namespace hostsim
