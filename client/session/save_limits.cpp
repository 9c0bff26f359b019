#include "client/session/save_limits.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "hostsim/values/held_value.h"
#include "persist/saved_value_format.h"

namespace client {
namespace {

using hostsim::HeldValue;
using hostsim::Host;

class LimitWalk {
 public:
  explicit LimitWalk(Host& host) : host_(host) {}

  std::optional<BrokenLimit> Run(const HostValue& value) {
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
      return Broken({BrokenLimit::Which::kNesting, level, format::kMaxNesting});
    }
    const int32_t count = host_.lists()->CountEntries(&list);
    if (count > 0 && static_cast<uint32_t>(count) > format::kMaxEntries) {
      return Broken(
          {BrokenLimit::Which::kListEntries, static_cast<uint64_t>(count), format::kMaxEntries});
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
      return Broken(
          {BrokenLimit::Which::kSymbols, uint64_t{format::kMaxSymbols} + 1, format::kMaxSymbols});
    }
    const size_t length = NameLength(symbol);
    if (length > format::kMaxSymbolNameLength) {
      return Broken({BrokenLimit::Which::kSymbolNameLength, length, format::kMaxSymbolNameLength});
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

  bool Broken(BrokenLimit limit) {
    broken_ = limit;
    return true;
  }

  Host& host_;
  std::unordered_set<HostSymbol> symbols_;
  std::optional<BrokenLimit> broken_;
};

}  // namespace

std::optional<BrokenLimit> BrokenSaveLimit(hostsim::Host& host, const HostValue& value) {
  return LimitWalk(host).Run(value);
}

}  // namespace client
