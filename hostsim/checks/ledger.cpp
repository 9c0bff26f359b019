/*
 * Compares the counts that the host objects keep in current with a copy taken at the baseline.
 * markBaseline() starts a measuring period, addReference() and misuse() record what happens in it,
 * and report() turns differences and misuses into lines. Without a markBaseline() call the
 * comparison is with zero counts.
 */
#include "hostsim/checks/ledger.h"

#include <set>

namespace hostsim {
namespace {

void Compare(std::vector<std::string>& lines, const char* what, int64_t now, int64_t then) {
  if (now == then) return;
  lines.push_back(std::string(what) + ": " + std::to_string(now) + ", baseline " +
                  std::to_string(then));
}

}  // namespace

LedgerCounts Ledger::counts() const { return current; }

int64_t Ledger::references(std::string_view name) const {
  int64_t total = 0;
  for (const auto& [object, count] : current.references) {
    std::string_view n(object);
    // The '#' test keeps longer names apart: "file" matches "file#2" but not "file2#1".
    if (n == name || (n.starts_with(name) && n.size() > name.size() && n[name.size()] == '#')) {
      total += count;
    }
  }
  return total;
}

void Ledger::markBaseline() {
  baseline_ = current;
  // stamp() increments first, so whatever is stamped after this gets a number above
  // baselineStamp_.
  baselineStamp_ = stamp_;
  misuses_.clear();
}

void Ledger::addReference(const std::string& name, int64_t delta) {
  auto it = current.references.try_emplace(name, 0).first;
  it->second += delta;
  // A name at 0 is removed, while one below 0 stays visible to report().
  if (it->second == 0) current.references.erase(it);
}

std::string Ledger::report() const {
  std::vector<std::string> lines;
  std::set<std::string> names;
  // Names from both sides are needed: one missing from a map counts as 0 there, so a baseline
  // reference released since then is reported too.
  for (const auto& entry : baseline_.references) names.insert(entry.first);
  for (const auto& entry : current.references) names.insert(entry.first);
  for (const std::string& name : names) {
    auto now = current.references.find(name);
    auto then = baseline_.references.find(name);
    Compare(lines, ("references to " + name).c_str(),
            now == current.references.end() ? 0 : now->second,
            then == baseline_.references.end() ? 0 : then->second);
  }
  Compare(lines, "live values", current.liveValues, baseline_.liveValues);
  Compare(lines, "live handles", current.liveHandles, baseline_.liveHandles);
  Compare(lines, "held locks", current.heldLocks, baseline_.heldLocks);
  Compare(lines, "open streams", current.openStreams, baseline_.openStreams);
  Compare(lines, "live allocations", current.liveAllocations, baseline_.liveAllocations);
  Compare(lines, "pinned strings", current.pinnedStrings, baseline_.pinnedStrings);
  // Runs only when a count differs; a misuse alone does not call the describer.
  if (!lines.empty() && describer_) {
    for (std::string& line : describer_()) lines.push_back(std::move(line));
  }
  for (const std::string& what : misuses_) lines.push_back("misuse: " + what);

  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

void Ledger::misuse(std::string what) { misuses_.push_back(std::move(what)); }

std::vector<std::string> Ledger::takeMisuses() {
  std::vector<std::string> taken;
  taken.swap(misuses_);
  return taken;
}

void Ledger::setLeakDescriber(std::function<std::vector<std::string>()> describer) {
  describer_ = std::move(describer);
}

}  // namespace hostsim
