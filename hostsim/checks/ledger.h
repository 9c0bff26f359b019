// Leak accounting: live references of every host object, live values,
// live handles, held locks, open streams, pinned strings, live
// allocations; and every misuse (a release too many, a free of an unknown
// handle, an unlock without a lock, a use of an object after its last
// release).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

struct LedgerCounts {
  // References that callers hold, by object name: a service by its kind
  // ("value", "memory", "xtra"), an object made for one operation by kind
  // and number ("stream#3"). Names whose count is 0 are left out.
  std::map<std::string, int64_t> references;
  int64_t liveValues = 0;  // counted values (strings, lists, ...) alive
  int64_t liveHandles = 0;
  int64_t heldLocks = 0;
  int64_t openStreams = 0;
  int64_t liveAllocations = 0;  // HostAllocator blocks
  int64_t pinnedStrings = 0;    // GetStringPointer without its release
  bool operator==(const LedgerCounts&) const = default;
};

class Ledger {
 public:
  LedgerCounts counts() const;
  // References held on objects whose name is `name` or starts with
  // `name` + "#": references("stream") adds up every stream.
  int64_t references(std::string_view name) const;
  // Takes the current counts as the baseline that tear-down compares with,
  // and forgets earlier misuses.
  void markBaseline();
  // Empty when everything is back at the baseline and nothing was misused;
  // otherwise one line per difference or misuse.
  std::string report() const;
  void misuse(std::string what);  // called by the host objects
  // The misuses so far, which are then forgotten: for tests that provoke one.
  std::vector<std::string> takeMisuses();

  // Increasing numbers that the host stamps on what it creates, so that a
  // report can name what was created after the baseline.
  uint64_t stamp() { return ++stamp_; }
  uint64_t baselineStamp() const { return baselineStamp_; }
  // Set by the host: lines naming values and handles created after the
  // baseline that are still alive.
  void setLeakDescriber(std::function<std::vector<std::string>()> describer);

  void addReference(const std::string& name, int64_t delta);

  LedgerCounts current;  // kept up to date by the host objects

 private:
  LedgerCounts baseline_;
  std::vector<std::string> misuses_;
  uint64_t stamp_ = 0;
  uint64_t baselineStamp_ = 0;
  std::function<std::vector<std::string>()> describer_;
};

}  // namespace hostsim
