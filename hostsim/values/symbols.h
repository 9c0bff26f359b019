// The host's symbol table. Symbols are nonzero numbers; names are
// Windows-1252 bytes, compared without regard to the case of the ASCII
// letters (as Lingo compares them: #Name and #name are one symbol), and a
// symbol keeps the spelling it was first interned with. Letters outside
// ASCII keep their case: #été and #Été are two symbols.
//
// A real host numbers its symbols as it likes. This one numbers them one
// after another unless told otherwise (SymbolNumbering), so that tests and
// benchmarks can show how the module fares on hosts that do not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"

namespace hostsim {

// How the n-th symbol made (n from 1) is numbered.
enum class SymbolNumbering {
  kDense,      // n
  kStride4,    // 4n: dense-looking numbers with gaps
  kColliding,  // n << 16 | n: the upper half equals the lower (at most 65,535 symbols)
  kHuge,       // 0xFFFFFFFF - (n - 1): from the top of the range down
  kNegative,   // 0x80000000 + n: negative as a 32-bit signed number
};

class Symbols {
 public:
  // 0 when a new name finds no number left in the numbering.
  HostSymbol intern(std::string_view name);
  // The name of a symbol, or null when the number is no symbol.
  const std::string* name(HostSymbol symbol) const;

  // Numbers every symbol, those made already too, the given way: a value
  // made before the change keeps numbers that now name other symbols or
  // none, so change it only while no value holds a symbol.
  void setNumbering(SymbolNumbering numbering) { numbering_ = numbering; }
  SymbolNumbering numbering() const { return numbering_; }

 private:
  void grow();
  // The number of the n-th symbol, and back (0: no symbol).
  HostSymbol numberOf(uint32_t n) const;
  uint32_t ordinalOf(HostSymbol symbol) const;

  std::vector<std::string> names_;  // the n-th symbol's name is names_[n - 1]
  std::vector<uint32_t> hashes_;    // of each name, its ASCII letters folded
  // Open addressing over the folded names: each slot holds an n, or 0
  // when empty; at most half are in use. Only numbers, so that a lookup
  // reads little memory before it reaches the one name it compares.
  std::vector<uint32_t> slots_;
  SymbolNumbering numbering_ = SymbolNumbering::kDense;
};

}  // namespace hostsim
