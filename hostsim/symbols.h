// The host's symbol table. Symbols are small nonzero numbers; names are
// Windows-1252 bytes, compared without regard to the case of the ASCII
// letters (as Lingo compares them: #Name and #name are one symbol), and a
// symbol keeps the spelling it was first interned with. Letters outside
// ASCII keep their case: #été and #Été are two symbols.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"

namespace hostsim {

class Symbols {
 public:
  HostSymbol intern(std::string_view name);
  // The name of a symbol, or null when the number is no symbol.
  const std::string* name(HostSymbol symbol) const;

 private:
  void grow();

  std::vector<std::string> names_;  // symbol n is names_[n - 1]
  std::vector<uint32_t> hashes_;    // of each name, its ASCII letters folded
  // Open addressing over the folded names: each slot holds a symbol, or 0
  // when empty; at most half are in use. Only numbers, so that a lookup
  // reads little memory before it reaches the one name it compares.
  std::vector<HostSymbol> slots_;
};

}  // namespace hostsim
