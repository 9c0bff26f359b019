#include "hostsim/save_limits.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "hostsim/held_value.h"
#include "persist/saved_value_format.h"
#include "valuetext/grouped_number.h"

namespace hostsim {
namespace {

std::string Ordinal(uint64_t n) {
  const uint64_t lastTwo = n % 100;
  const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th"
                       : n % 10 == 1                  ? "st"
                       : n % 10 == 2                  ? "nd"
                       : n % 10 == 3                  ? "rd"
                                                      : "th";
  return valuetext::GroupedNumber(n) + suffix;
}

class LimitWalk {
 public:
  explicit LimitWalk(Host& host) : host_(host) {}

  std::optional<std::string> Run(const HostValue& value) {
    Value(value, 0);
    return broken_;
  }

 private:
  // `lists` is how many lists hold the value. True when a limit is
  // broken; the walk stops there.
  bool Value(const HostValue& value, uint32_t lists) {
    ValueType type = kTypeVoid;
    host_.values()->GetValueType(&value, &type);
    if (type == kTypeList || type == kTypePropList) return List(value, type, lists + 1);
    if (type == kTypeSymbol) return Symbol(static_cast<HostSymbol>(value.payload));
    if (!format::IsStorable(type)) {  // stored as the symbol #unknown, where it stands
      HostSymbol unknown = 0;
      host_.values()->InternSymbol("unknown", &unknown);
      return Symbol(unknown);
    }
    return false;
  }

  bool List(const HostValue& list, ValueType type, uint32_t level) {
    if (level > format::kMaxNesting) {
      return Broken("lists nested " + std::to_string(level) + " or more levels deep, at most " +
                    valuetext::GroupedNumber(format::kMaxNesting));
    }
    const int32_t count = host_.lists()->CountEntries(&list);
    if (count > 0 && static_cast<uint32_t>(count) > format::kMaxEntries) {
      return Broken("a list of " + std::to_string(count) + " entries, at most " +
                    valuetext::GroupedNumber(format::kMaxEntries));
    }
    for (int32_t i = 1; i <= count; ++i) {
      if (type == kTypePropList) {
        HeldValue property(host_);
        host_.lists()->GetPropertyName(&list, i, property.slot());
        if (Value(property.get(), level)) return true;
      }
      HeldValue entry(host_);
      host_.lists()->GetEntry(&list, i, entry.slot());
      if (Value(entry.get(), level)) return true;
    }
    return false;
  }

  // Only a symbol new to the file's table is looked at: first its place
  // in the table, then its name.
  bool Symbol(HostSymbol symbol) {
    if (symbols_.count(symbol) > 0) return false;
    if (symbols_.size() >= format::kMaxSymbols) {
      return Broken("the " + Ordinal(uint64_t{format::kMaxSymbols} + 1) + " symbol, at most " +
                    valuetext::GroupedNumber(format::kMaxSymbols));
    }
    const size_t length = NameLength(symbol);
    if (length > format::kMaxSymbolNameLength) {
      return Broken("a symbol name of " + std::to_string(length) + " characters, at most " +
                    std::to_string(format::kMaxSymbolNameLength));
    }
    symbols_.insert(symbol);
    return false;
  }

  // The host cuts a name short to the buffer; a name that fills it may be
  // longer.
  size_t NameLength(HostSymbol symbol) {
    for (size_t size = 256;; size *= 4) {
      std::vector<char> name(size);
      host_.values()->SymbolToText(symbol, name.data(), static_cast<int32_t>(size));
      const size_t length = strnlen(name.data(), size);
      if (length + 1 < size || size >= (size_t{1} << 28)) return length;
    }
  }

  bool Broken(std::string what) {
    broken_ = std::move(what);
    return true;
  }

  Host& host_;
  std::unordered_set<HostSymbol> symbols_;
  std::optional<std::string> broken_;
};

}  // namespace

std::optional<std::string> BrokenSaveLimit(Host& host, const HostValue& value) {
  return LimitWalk(host).Run(value);
}

}  // namespace hostsim
