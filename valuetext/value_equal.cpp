// Deep equality of two values, without recursion, so that deep nesting is
// safe; a list that holds itself compares equal where the walk comes back
// to a pair it is already comparing.
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "valuetext/value_text.h"

namespace valuetext {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool ValuesEqual(const ValueView& view, const HostValue& first, const HostValue& second) {
  std::vector<std::pair<HostValue, HostValue>> pending{{first, second}};
  std::set<std::pair<uint64_t, uint64_t>> entered;
  ValueContents x, y;
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (!view.Read(a, &x) || !view.Read(b, &y)) return false;
    if (x.type != y.type) return false;
    switch (x.type) {
      case kTypeString:
        if (x.bytes != y.bytes) return false;
        break;
      case kTypeSymbol:
        if (x.words[0] != y.words[0]) return false;
        break;
      case kTypeFloat:
      case kTypeDouble19:
        if (!SameBits(x.number, y.number)) return false;
        break;
      case kTypeHandle5:
      case kTypeHandle20:
        if (x.missing != y.missing || x.bytes != y.bytes) return false;
        break;
      case kTypeList:
      case kTypePropList:
        if (x.itemCount != y.itemCount) return false;
        if (!entered.insert({RecordKey(a), RecordKey(b)}).second) break;
        for (size_t i = 0; i < x.itemCount; ++i) pending.push_back({x.items[i], y.items[i]});
        break;
      default:
        if (std::memcmp(x.words, y.words, sizeof x.words) != 0) return false;
        break;
    }
  }
  return true;
}

}  // namespace valuetext
