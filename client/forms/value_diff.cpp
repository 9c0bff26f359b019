#include "client/forms/value_diff.h"

#include <algorithm>
#include <unordered_map>

#include "client/forms/value_access.h"

namespace client {
namespace {

using Kind = ValueDifference::Kind;

bool IsPlainName(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '_' && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

class Differ {
 public:
  Differ(hostsim::Host& host, const ValueWriter& write) : host_(host), write_(write) {}

  void Compare(const HostValue& a, const HostValue& b, const std::string& path) {
    if (host_.equal(a, b)) return;
    const ValueType type = TypeOf(host_, a);
    if (type == kTypePropList && TypeOf(host_, b) == type) return ComparePropLists(a, b, path);
    if (type == kTypeList && TypeOf(host_, b) == type) return CompareLists(a, b, path);
    Add(Kind::kChanged, path, &a, &b);
  }

  std::vector<ValueDifference> Take() { return std::move(found_); }

 private:
  static std::string Join(const std::string& path, const std::string& step) {
    return path.empty() ? step : path + "." + step;
  }

  void Add(Kind kind, const std::string& path, const HostValue* before, const HostValue* after) {
    found_.push_back({kind, path, before != nullptr ? write_(*before) : std::string(),
                      after != nullptr ? write_(*after) : std::string()});
  }

  // The step that names a property: its name when it is a plain symbol,
  // else its value text in brackets; a repeated property's later entries
  // only by position.
  std::string PropertyStep(const HostValue& key, int occurrence, int32_t position) {
    if (occurrence > 0) return std::to_string(position);
    if (TypeOf(host_, key) == kTypeSymbol) {
      const std::string name = SymbolName(host_, SymbolOf(key));
      if (IsPlainName(name)) return name;
    }
    return "[" + host_.print(key) + "]";
  }

  void CompareLists(const HostValue& a, const HostValue& b, const std::string& path) {
    const int32_t na = EntryCount(host_, a), nb = EntryCount(host_, b);
    for (int32_t i = 1; i <= std::max(na, nb); ++i) {
      hostsim::HeldValue x(host_), y(host_);
      if (i <= na) *x.slot() = EntryAt(host_, a, i);
      if (i <= nb) *y.slot() = EntryAt(host_, b, i);
      const std::string at = Join(path, std::to_string(i));
      if (i > nb) {
        Add(Kind::kRemoved, at, &x.get(), nullptr);
      } else if (i > na) {
        Add(Kind::kAdded, at, nullptr, &y.get());
      } else {
        Compare(x.get(), y.get(), at);
      }
    }
  }

  void ComparePropLists(const HostValue& a, const HostValue& b, const std::string& path) {
    const int32_t na = EntryCount(host_, a), nb = EntryCount(host_, b);
    std::vector<hostsim::HeldValue> keysA, keysB;
    for (int32_t i = 1; i <= na; ++i) *keysA.emplace_back(host_).slot() = PropertyAt(host_, a, i);
    for (int32_t i = 1; i <= nb; ++i) *keysB.emplace_back(host_).slot() = PropertyAt(host_, b, i);
    // Equal keys print alike, so the text finds the candidates and equality
    // decides: a large property list costs no more than one pass.
    std::unordered_map<std::string, std::vector<int32_t>> inB;
    for (int32_t j = 0; j < nb; ++j) inB[host_.print(keysB[j].get())].push_back(j);
    std::unordered_map<std::string, int> seenA;
    std::vector<bool> matched(static_cast<size_t>(nb), false);
    for (int32_t i = 0; i < na; ++i) {
      const HostValue& key = keysA[i].get();
      const std::string text = host_.print(key);
      const int occurrence = seenA[text]++;
      int32_t partner = -1;
      int counted = 0;
      for (const int32_t j : inB[text]) {
        if (!host_.equal(keysB[j].get(), key)) continue;
        if (counted++ == occurrence) {
          partner = j;
          break;
        }
      }
      const std::string at = Join(path, PropertyStep(key, occurrence, i + 1));
      hostsim::HeldValue x(host_);
      *x.slot() = EntryAt(host_, a, i + 1);
      if (partner < 0) {
        Add(Kind::kRemoved, at, &x.get(), nullptr);
        continue;
      }
      matched[partner] = true;
      hostsim::HeldValue y(host_);
      *y.slot() = EntryAt(host_, b, partner + 1);
      Compare(x.get(), y.get(), at);
    }
    std::unordered_map<std::string, int> seenB;
    for (int32_t j = 0; j < nb; ++j) {
      const int occurrence = seenB[host_.print(keysB[j].get())]++;
      if (matched[j]) continue;
      hostsim::HeldValue y(host_);
      *y.slot() = EntryAt(host_, b, j + 1);
      Add(Kind::kAdded, Join(path, PropertyStep(keysB[j].get(), occurrence, j + 1)), nullptr,
          &y.get());
    }
  }

  hostsim::Host& host_;
  const ValueWriter& write_;
  std::vector<ValueDifference> found_;
};

}  // namespace

std::vector<ValueDifference> DiffValues(hostsim::Host& host, const HostValue& first,
                                        const HostValue& second, const ValueWriter& write) {
  Differ differ(host, write);
  differ.Compare(first, second, "");
  return differ.Take();
}

}  // namespace client
