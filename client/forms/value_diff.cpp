/*
 * Finds where two host values part, walking both down together and recording what it finds.
 * Compare returns at once on equal JSON forms; otherwise it hands two property lists to
 * ComparePropLists and two plain lists to CompareLists, which come back to Compare for the entries
 * they pair. What cannot be opened further becomes a record from AddLongString or Add, appended to
 * found_, so the result keeps the order of the walk. The first value is read through host a_ and
 * the second through b_, and the two must not be mixed.
 */
#include "client/forms/value_diff.h"

#include <algorithm>
#include <dtl/dtl.hpp>
#include <optional>
#include <unordered_map>

#include "client/forms/json_value.h"
#include "client/forms/same_json.h"
#include "client/forms/value_access.h"

namespace client {
namespace {

using Kind = ValueDifference::Kind;
using hostsim::HeldValue;

// Whether a name can stand bare as a path step. An empty name makes no step, a leading digit would
// be read as a position, and a dot would end the step early.
bool IsPlainName(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '_' && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// The string's Windows-1252 bytes, one a character.
std::optional<std::string> StringBytes(hostsim::Host& host, const HostValue& value) {
  if (TypeOf(host, value) != kTypeString) return std::nullopt;
  const char* text = nullptr;
  if (host.values()->GetStringPointer(&value, &text) != kStatusOk || text == nullptr) {
    return std::nullopt;
  }
  // Copied before the release, after which the host's pointer must not be used. The copy ends at
  // the first zero byte.
  std::string bytes(text);
  host.values()->ReleaseStringPointer(&value);
  return bytes;
}

class Differ {
 public:
  Differ(hostsim::Host& a, hostsim::Host& b, const ValueWriter& write, const DiffLimits& limits)
      : a_(a), b_(b), write_(write), limits_(limits) {}

  // `different` when the caller knows already that they differ.
  void Compare(const HostValue& x, const HostValue& y, const std::string& path,
               bool different = false) {
    // `different` spares a second comparison of two whole trees that CompareLists has just found
    // unequal.
    if (!different && SameJsonForm(a_, x, b_, y)) return;
    // Only two lists of the same kind are opened. A plain list against a property list is one
    // change of the whole.
    const ValueType type = TypeOf(a_, x);
    if (type == kTypePropList && TypeOf(b_, y) == type) return ComparePropLists(x, y, path);
    if (type == kTypeList && TypeOf(b_, y) == type) return CompareLists(x, y, path);
    if (AddLongString(x, y, path)) return;
    Add(Kind::kChanged, path, &x, &y);
  }

  // Moves the records out, so it is called once, after Compare.
  std::vector<ValueDifference> Take() { return std::move(found_); }

 private:
  // The whole value has the empty path, so the first step gets no dot before it.
  static std::string Join(const std::string& path, const std::string& step) {
    return path.empty() ? step : path + "." + step;
  }

  // A null `before` or `after` leaves that text empty, which is how additions and removals are
  // told.
  void Add(Kind kind, const std::string& path, const HostValue* before, const HostValue* after) {
    ValueDifference d{kind, path, before != nullptr ? write_(a_, *before) : std::string(),
                      after != nullptr ? write_(b_, *after) : std::string()};
    found_.push_back(std::move(d));
  }

  // Two long strings: where they first differ and a short excerpt of each
  // from a little before it.
  bool AddLongString(const HostValue& x, const HostValue& y, const std::string& path) {
    const std::optional<std::string> s = StringBytes(a_, x), t = StringBytes(b_, y);
    // One long string is enough: at a limit of 80, strings of 10 and 81 characters get excerpts,
    // while two of 80 are written whole.
    if (!s || !t || std::max(s->size(), t->size()) <= limits_.longString) return false;
    // The length of the common start. The first range is cut to the shorter length so that
    // mismatch reads past neither string; when one string begins the other, the result is the
    // shorter length.
    const size_t at = static_cast<size_t>(
        std::mismatch(s->begin(), s->begin() + static_cast<long>(std::min(s->size(), t->size())),
                      t->begin())
            .first -
        s->begin());
    // With an excerpt of 24 and the first difference at offset 100, both excerpts begin at 76 and
    // run for up to 48 characters, and firstDifference is 101. With the difference at offset 10
    // they begin at 0.
    const size_t from = at > limits_.excerpt ? at - limits_.excerpt : 0;
    const size_t length = 2 * limits_.excerpt;
    ValueDifference d{Kind::kChanged, path,
                      Excerpt(a_, s->substr(std::min(from, s->size()), length)),
                      Excerpt(b_, t->substr(std::min(from, t->size()), length))};
    d.firstDifference = at + 1;
    d.beforeLength = s->size();
    d.afterLength = t->size();
    found_.push_back(std::move(d));
    return true;
  }

  // The piece becomes a string value on its host so that the caller's writer can give it the same
  // form as a whole string.
  std::string Excerpt(hostsim::Host& host, const std::string& bytes) {
    HeldValue piece(host);
    host.values()->MakeStringValue(bytes.c_str(), piece.slot());
    return write_(host, piece.get());
  }

  // The step that names a property: its name when it is a plain symbol,
  // else its value text in brackets; a repeated property's later entries
  // only by position.
  static std::string PropertyStep(hostsim::Host& host, const HostValue& key, int occurrence,
                                  int32_t position) {
    // A name or key step finds just the first equal property, so a later entry with the same key
    // can be reached only by its position.
    if (occurrence > 0) return std::to_string(position);
    if (TypeOf(host, key) == kTypeSymbol) {
      const std::string name = SymbolName(host, SymbolOf(key));
      if (IsPlainName(name)) return name;
    }
    return "[" + host.print(key) + "]";
  }

  void CompareLists(const HostValue& x, const HostValue& y, const std::string& path) {
    const int32_t na = EntryCount(a_, x), nb = EntryCount(b_, y);
    // Entries are told apart by their JSON form's hash and, where the
    // hashes agree, by the form itself; no entry's text is kept.
    std::vector<uint64_t> hashA, hashB;
    hashA.reserve(static_cast<size_t>(na));
    hashB.reserve(static_cast<size_t>(nb));
    for (int32_t i = 1; i <= na; ++i) {
      HeldValue e(a_, EntryAt(a_, x, i));
      hashA.push_back(JsonFormHash(a_, e.get()));
    }
    for (int32_t j = 1; j <= nb; ++j) {
      HeldValue e(b_, EntryAt(b_, y, j));
      hashB.push_back(JsonFormHash(b_, e.get()));
    }
    // Takes indexes from 0, while the host counts entries from 1. Unequal hashes settle the matter
    // without fetching an entry; equal ones may be a collision, so the forms decide.
    const auto same = [&](size_t i, size_t j) {
      if (hashA[i] != hashB[j]) return false;
      HeldValue e(a_, EntryAt(a_, x, static_cast<int32_t>(i + 1)));
      HeldValue f(b_, EntryAt(b_, y, static_cast<int32_t>(j + 1)));
      return SameJsonForm(a_, e.get(), b_, f.get());
    };
    // The common start and end are set aside; what is left between them is
    // aligned, or compared by position when aligning it would cost too much.
    size_t start = 0;
    while (start < hashA.size() && start < hashB.size() && same(start, start)) ++start;
    // The ends stop at start, so no entry is set aside twice: for [1,1] against [1,1,1] start is 2
    // and the ends stay 2 and 3, which leaves one added entry.
    size_t endA = hashA.size(), endB = hashB.size();
    while (endA > start && endB > start && same(endA - 1, endB - 1)) --endA, --endB;
    // Widened before the multiplication, so the product is taken in 64 bits. It is 0 when either
    // side has nothing left.
    const uint64_t cost = static_cast<uint64_t>(endA - start) * (endB - start);
    std::vector<Step> steps;
    if (cost > limits_.alignCost) {
      // This record carries the entry counts of the whole lists in place of values, and stands
      // before the differences of their entries.
      found_.push_back({Kind::kByPosition, path, std::to_string(na), std::to_string(nb)});
      // With start 2, endA 5 and endB 4 this gives pairs at 2 and 3 and a removal at 4.
      for (size_t i = start; i < std::max(endA, endB); ++i) {
        if (i < endA && i < endB) {
          steps.push_back({Step::kPair, i, i});
        } else if (i < endA) {
          steps.push_back({Step::kRemove, i, 0});
        } else {
          steps.push_back({Step::kAdd, 0, i});
        }
      }
    } else {
      steps = Align(hashA, hashB, start, endA, endB);
    }
    // A removed entry is named by its position in the first list, an added or changed one by its
    // position in the second.
    for (const Step& step : steps) {
      HeldValue e(a_), f(b_);
      switch (step.what) {
        case Step::kRemove:
          *e.slot() = EntryAt(a_, x, static_cast<int32_t>(step.i + 1));
          Add(Kind::kRemoved, Join(path, std::to_string(step.i + 1)), &e.get(), nullptr);
          break;
        case Step::kAdd:
          *f.slot() = EntryAt(b_, y, static_cast<int32_t>(step.j + 1));
          Add(Kind::kAdded, Join(path, std::to_string(step.j + 1)), nullptr, &f.get());
          break;
        case Step::kPair:
          // A pair may be equal, whether it comes from Align or from its position, and then it
          // leaves no record.
          if (same(step.i, step.j)) break;
          *e.slot() = EntryAt(a_, x, static_cast<int32_t>(step.i + 1));
          *f.slot() = EntryAt(b_, y, static_cast<int32_t>(step.j + 1));
          Compare(e.get(), f.get(), Join(path, std::to_string(step.j + 1)), true);
          break;
      }
    }
  }

  struct Step {
    enum What { kPair, kRemove, kAdd } what;
    size_t i;  // in the first list, from 0
    size_t j;  // in the second
  };

  // The edit that turns a[start, endA) into b[start, endB) by their longest
  // common subsequence (dtl, on the entries' hashes); between two common
  // entries, removed and added ones pair up as changed.
  static std::vector<Step> Align(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b,
                                 size_t start, size_t endA, size_t endB) {
    // dtl sees only the middle parts, so its indexes are relative to start, which is added back
    // below.
    const std::vector<uint64_t> ha(a.begin() + static_cast<long>(start),
                                   a.begin() + static_cast<long>(endA));
    const std::vector<uint64_t> hb(b.begin() + static_cast<long>(start),
                                   b.begin() + static_cast<long>(endB));
    dtl::Diff<uint64_t> diff(ha, hb);
    // The edit script that getSes returns is built here.
    diff.compose();
    std::vector<Step> steps;
    std::vector<size_t> removed, added;
    // Removed and added entries gather until a common entry or the end closes the run. Removed 3
    // and 4 with added 3 become the pair of 3 and 3 and the removal of 4.
    const auto flush = [&] {
      const size_t paired = std::min(removed.size(), added.size());
      for (size_t k = 0; k < paired; ++k) steps.push_back({Step::kPair, removed[k], added[k]});
      for (size_t k = paired; k < removed.size(); ++k)
        steps.push_back({Step::kRemove, removed[k], 0});
      for (size_t k = paired; k < added.size(); ++k) steps.push_back({Step::kAdd, 0, added[k]});
      removed.clear();
      added.clear();
    };
    // dtl numbers the entries of each sequence from 1.
    for (const auto& [hash, info] : diff.getSes().getSequence()) {
      switch (info.type) {
        case dtl::SES_DELETE:
          removed.push_back(start + static_cast<size_t>(info.beforeIdx - 1));
          break;
        case dtl::SES_ADD:
          added.push_back(start + static_cast<size_t>(info.afterIdx - 1));
          break;
        case dtl::SES_COMMON:
          flush();
          // Equal hashes of unequal entries are still compared.
          steps.push_back({Step::kPair, start + static_cast<size_t>(info.beforeIdx - 1),
                           start + static_cast<size_t>(info.afterIdx - 1)});
          break;
      }
    }
    // The last run may have no common entry after it to close it.
    flush();
    return steps;
  }

  void ComparePropLists(const HostValue& x, const HostValue& y, const std::string& path) {
    const int32_t na = EntryCount(a_, x), nb = EntryCount(b_, y);
    std::vector<HeldValue> keysA, keysB;
    std::vector<std::string> textA, textB;
    for (int32_t i = 1; i <= na; ++i) {
      *keysA.emplace_back(a_).slot() = PropertyAt(a_, x, i);
      textA.push_back(JsonText(a_, keysA.back().get()));
    }
    for (int32_t j = 1; j <= nb; ++j) {
      *keysB.emplace_back(b_).slot() = PropertyAt(b_, y, j);
      textB.push_back(JsonText(b_, keysB.back().get()));
    }
    // Keys match exactly, spelling and all; the n-th of a repeated key with
    // the other side's n-th.
    std::unordered_map<std::string, std::vector<int32_t>> inB;
    for (int32_t j = 0; j < nb; ++j) inB[textB[j]].push_back(j);
    std::unordered_map<std::string, size_t> seenA;
    std::vector<bool> matched(static_cast<size_t>(nb), false);
    for (int32_t i = 0; i < na; ++i) {
      const size_t occurrence = seenA[textA[i]]++;
      // For a key that the second list lacks, operator[] puts in an empty list of partners, so the
      // size test below reports the entry as removed.
      const std::vector<int32_t>& partners = inB[textA[i]];
      const std::string at =
          Join(path, PropertyStep(a_, keysA[i].get(), static_cast<int>(occurrence), i + 1));
      HeldValue e(a_);
      *e.slot() = EntryAt(a_, x, i + 1);
      if (occurrence >= partners.size()) {
        Add(Kind::kRemoved, at, &e.get(), nullptr);
        continue;
      }
      const int32_t partner = partners[occurrence];
      matched[partner] = true;
      HeldValue f(b_);
      *f.slot() = EntryAt(b_, y, partner + 1);
      // Only the keys are known to match here, so Compare must test the values itself.
      Compare(e.get(), f.get(), at);
    }
    std::unordered_map<std::string, int> seenB;
    for (int32_t j = 0; j < nb; ++j) {
      // Counted before matched entries are skipped, so that occurrence stays true. With a key
      // twice in the first list and three times in the second, the third is reached with
      // occurrence 2 and is named by its position.
      const int occurrence = seenB[textB[j]]++;
      if (matched[j]) continue;
      HeldValue f(b_);
      *f.slot() = EntryAt(b_, y, j + 1);
      Add(Kind::kAdded, Join(path, PropertyStep(b_, keysB[j].get(), occurrence, j + 1)), nullptr,
          &f.get());
    }
  }

  // The hosts, the writer and the limits are held by reference, so a Differ must not outlive the
  // arguments it was made from.
  hostsim::Host& a_;
  hostsim::Host& b_;
  const ValueWriter& write_;
  const DiffLimits& limits_;
  std::vector<ValueDifference> found_;
};

}  // namespace

std::vector<ValueDifference> DiffValues(const DiffSide& first, const DiffSide& second,
                                        const ValueWriter& write, const DiffLimits& limits) {
  Differ differ(first.host, second.host, write, limits);
  differ.Compare(first.value, second.value, "");
  return differ.Take();
}

}  // namespace client
