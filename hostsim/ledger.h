// Leak accounting: live references of every host object, live values,
// live handles, held locks, open streams, live allocations; and every
// misuse (a release too many, a free of an unknown handle, an unlock
// without a lock).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hostsim {

struct LedgerCounts {
  std::map<std::string, int64_t> references;  // by object name, e.g. "value", "stream#3"
  int64_t liveValues = 0;       // counted values (strings, lists, ...) alive
  int64_t liveHandles = 0;
  int64_t heldLocks = 0;
  int64_t openStreams = 0;
  int64_t liveAllocations = 0;  // HostAllocator blocks
  bool operator==(const LedgerCounts&) const = default;
};

class Ledger {
 public:
  LedgerCounts counts() const;
  // Takes the current counts as the baseline that tear-down compares with.
  void markBaseline();
  // Empty when everything is back at the baseline and nothing was misused;
  // otherwise one line per difference or misuse.
  std::string report() const;
  void misuse(std::string what);  // called by the host objects

  LedgerCounts current;  // kept up to date by the host objects

 private:
  LedgerCounts baseline_;
  std::vector<std::string> misuses_;
};

}  // namespace hostsim
