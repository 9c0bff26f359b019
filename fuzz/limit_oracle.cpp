/*
 * Works out from the host's view of a value alone, without calling the module, which limit the
 * value breaks. A Walk goes through the lists depth first, gathers the distinct symbols and stops
 * at the first broken limit, whose description is the answer. The number of symbols is judged only
 * after the walk, when all are known. No answer means that no limit is broken.
 */
#include "fuzz/limit_oracle.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "host/value_types.h"

namespace fuzz {
namespace {

// The limits as the file's document states them.
constexpr int32_t kMaxEntries = 65535;
constexpr uint32_t kMaxNesting = 1000;  // counting the outermost list
constexpr size_t kMaxSymbols = 65536;   // #unknown included once stored
constexpr size_t kMaxNameLength = 62;

// A type number above the last known one counts as opaque too.
bool Opaque(ValueType type) {
  return type == kTypeOpaque4 || type == kTypeOpaque13 || type == kTypeOpaque14 ||
         type == kTypeOpaque15 || type > kTypeLastKnown;
}

class Walk {
 public:
  explicit Walk(hostsim::Host& host) : host_(host) {}

  std::optional<std::string> Run(const HostValue& value) {
    Visit(value, 0);
    // An opaque value brings in the symbol #unknown. With 65536 other symbols the total becomes
    // 65537 and breaks the limit; if the value already holds #unknown, the set does not count it
    // twice.
    if (!broken_ && sawOpaque_) {
      HostSymbol unknown = 0;
      host_.values()->InternSymbol("unknown", &unknown);
      symbols_.insert(unknown);
    }
    if (!broken_ && symbols_.size() > kMaxSymbols) {
      broken_ = std::to_string(symbols_.size()) + " distinct symbols";
    }
    return broken_;
  }

 private:
  // `lists` is how many lists hold the value.
  void Visit(const HostValue& value, uint32_t lists) {
    if (broken_) return;
    ValueType type = 0;
    host_.values()->GetValueType(&value, &type);
    if (type == kTypeSymbol) return Symbol(value.payload);
    if (Opaque(type)) sawOpaque_ = true;
    if (type != kTypeList && type != kTypePropList) return;
    // The outermost list arrives with `lists` 0 and is level 1. A list inside 999 others is level
    // 1000 and passes; one inside 1000 is refused. This also bounds the recursion.
    if (lists + 1 > kMaxNesting) {
      broken_ = "lists nested " + std::to_string(lists + 1) + " deep";
      return;
    }
    const int32_t count = host_.lists()->CountEntries(&value);
    if (count > kMaxEntries) {
      broken_ = "a list of " + std::to_string(count) + " entries";
      return;
    }
    for (int32_t i = 1; i <= count && !broken_; ++i) {
      // Property names are visited like values, so symbols used as names count towards the limits.
      if (type == kTypePropList) Entry(value, i, true, lists + 1);
      if (!broken_) Entry(value, i, false, lists + 1);
    }
  }

  void Entry(const HostValue& list, int32_t position, bool property, uint32_t lists) {
    HostValue entry = kVoidValue;
    if (property) {
      host_.lists()->GetPropertyName(&list, position, &entry);
    } else {
      host_.lists()->GetEntry(&list, position, &entry);
    }
    Visit(entry, lists);
    // The entry is released only after its visit, which reads the lists inside it.
    host_.values()->ReleaseValue(&entry);
  }

  void Symbol(HostSymbol symbol) {
    // A symbol seen before has already had its name measured.
    if (!symbols_.insert(symbol).second) return;
    char name[1024] = {};
    host_.values()->SymbolToText(symbol, name, sizeof name);
    const size_t length = strnlen(name, sizeof name);
    if (length > kMaxNameLength) {
      broken_ = "a symbol name of " + std::to_string(length) + " characters";
    }
  }

  hostsim::Host& host_;
  std::unordered_set<HostSymbol> symbols_;
  bool sawOpaque_ = false;
  std::optional<std::string> broken_;
};

}  // namespace

std::optional<std::string> BrokenLimit(hostsim::Host& host, const HostValue& value) {
  return Walk(host).Run(value);
}

}  // namespace fuzz
