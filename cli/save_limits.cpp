/*
 * Walks a value depth first and stops at the first limit it breaks, leaving the words for it in
 * broken. value sorts out lists and symbols, list goes back to value for its parts, and symbol
 * fills a set shared by the whole walk. A true result passes straight up through the callers, so
 * nothing after the first break is looked at.
 */
#include "cli/save_limits.h"

#include <set>

#include "cli/value_access.h"
#include "persist/saved_value_format.h"

namespace cli {
namespace {

// The file's limits, as the module keeps them.
constexpr int32_t kMaxEntries = static_cast<int32_t>(format::kMaxEntries);
constexpr size_t kMaxSymbols = format::kMaxSymbols;
constexpr size_t kMaxNameLength = format::kMaxSymbolNameLength;
constexpr int kMaxNesting = static_cast<int>(format::kMaxNesting);

class LimitWalk {
 public:
  explicit LimitWalk(hostsim::Host& host) : host_(host) {}

  // True when a limit is broken; the walk stops there.
  bool value(const HostValue& value, int level) {
    const ValueType type = typeOf(host_, value);
    // The outermost list is level 1, so the level counts the lists around a value and the list
    // itself.
    if (isList(type)) return list(value, type, level + 1);
    if (type == kTypeSymbol) return symbol(symbolOf(value));
    const bool storable = type <= kTypeLastKnown && type != kTypeOpaque4 && type != kTypeOpaque13 &&
                          type != kTypeOpaque14 && type != kTypeOpaque15;
    if (!storable) {  // stored as the symbol #unknown
      HostSymbol unknown = 0;
      host_.values()->InternSymbol("unknown", &unknown);
      return symbol(unknown);
    }
    return false;
  }

  std::string broken;

 private:
  bool list(const HostValue& list, ValueType type, int level) {
    if (level > kMaxNesting) {
      broken = "lists nested " + std::to_string(level) + " or more levels deep, at most 1,000";
      return true;
    }
    const int32_t n = entryCount(host_, list);
    // The count is tested before the entries, so a list that is too long is named even when an
    // entry breaks a limit too.
    if (n > kMaxEntries) {
      broken = "a list of " + std::to_string(n) + " entries, at most 65,535";
      return true;
    }
    for (int32_t i = 1; i <= n; ++i) {
      // A property comes before its value and may itself be a list or a new symbol, so it takes
      // the same walk.
      if (type == kTypePropList) {
        HeldValue property(host_);
        *property.slot() = propertyAt(host_, list, i);
        if (value(property.get(), level)) return true;
      }
      HeldValue entry(host_);
      *entry.slot() = entryAt(host_, list, i);
      if (value(entry.get(), level)) return true;
    }
    return false;
  }

  bool symbol(HostSymbol symbol) {
    // Only a symbol new to the file's table is looked at: first its place
    // in the table, then its name.
    if (symbols_.count(symbol) > 0) return false;
    if (symbols_.size() >= kMaxSymbols) {
      broken = "the 65,537th symbol, at most 65,536";
      return true;
    }
    const std::string name = symbolName(host_, symbol);
    if (name.size() > kMaxNameLength) {
      broken = "a symbol name of " + std::to_string(name.size()) + " characters, at most 62";
      return true;
    }
    symbols_.insert(symbol);
    return false;
  }

  hostsim::Host& host_;
  // Holds every symbol met so far, #unknown included, so one used in many places counts once.
  std::set<HostSymbol> symbols_;
};

}  // namespace

std::string brokenLimit(hostsim::Host& host, const HostValue& value) {
  LimitWalk walk(host);
  walk.value(value, 0);
  return walk.broken;
}

}  // namespace cli
