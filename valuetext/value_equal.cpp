// Deep equality of two values, without recursion, so that deep nesting is
// safe; a list that holds itself compares equal where the walk comes back
// to a pair it is already comparing.
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "hostsim/host_state.h"
#include "hostsim/value_text.h"

namespace hostsim {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameHandleBytes(const HostState& state, HostHandle a, HostHandle b) {
  const uint8_t *bytesA = nullptr, *bytesB = nullptr;
  uint32_t sizeA = 0, sizeB = 0;
  const bool liveA = state.handles.peek(a, &bytesA, &sizeA);
  const bool liveB = state.handles.peek(b, &bytesB, &sizeB);
  if (liveA != liveB || sizeA != sizeB) return false;
  return sizeA == 0 || std::memcmp(bytesA, bytesB, sizeA) == 0;
}

}  // namespace

bool ValuesEqual(const HostState& state, const HostValue& first, const HostValue& second) {
  std::vector<std::pair<HostValue, HostValue>> pending{{first, second}};
  std::set<std::pair<const ValueData*, const ValueData*>> entered;
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    ValueType typeA, typeB;
    if (!state.values.TypeOf(a, &typeA) || !state.values.TypeOf(b, &typeB)) return false;
    if (typeA != typeB) return false;
    if (!state.values.isCounted(a)) {
      if (a.payload != b.payload) return false;
      continue;
    }
    const ValueData& x = *state.values.data(a);
    const ValueData& y = *state.values.data(b);
    switch (typeA) {
      case kTypeString:
        if (x.bytes != y.bytes) return false;
        break;
      case kTypeFloat:
      case kTypeDouble19:
        if (!sameBits(x.number, y.number)) return false;
        break;
      case kTypeHandle5:
      case kTypeHandle20:
        if (!sameHandleBytes(state, x.handle, y.handle)) return false;
        break;
      case kTypeList:
      case kTypePropList:
        if (x.items.size() != y.items.size()) return false;
        if (!entered.insert({&x, &y}).second) break;
        for (size_t i = 0; i < x.items.size(); ++i) pending.push_back({x.items[i], y.items[i]});
        break;
      default:
        if (std::memcmp(x.ints, y.ints, sizeof x.ints) != 0) return false;
        break;
    }
  }
  return true;
}

}  // namespace hostsim
