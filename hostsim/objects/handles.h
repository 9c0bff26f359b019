// Classic movable memory handles. A handle points at a master pointer,
// which points at the block. Resizing moves the block every time (new
// block, copy, old block poisoned and freed), so a pointer kept across a
// resize shows up in tests; a locked handle cannot be resized.
//
// Fresh bytes (a new block, the grown part of a resized one) hold 0xCD,
// so nothing can rely on them being zero. A lean host (for benchmarks)
// neither fills nor poisons blocks and lets the system resize in place
// when it can, as a real host's memory manager does. The live blocks
// together stay within a limit (hostsim/memory_limit.h: 256 MiB on the
// strict host, from the machine on the lean one, unless changed); a
// handle beyond it is refused with null, as is one the system cannot
// give, and the last refusal is kept for the host's explanation.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/value.h"
#include "hostsim/checks/ledger.h"
#include "hostsim/memory_limit.h"

namespace hostsim {

class Handles {
 public:
  static constexpr uint8_t kFreshByte = 0xCD;
  static constexpr uint8_t kFreedByte = 0xDD;
  static constexpr uint64_t kDefaultLimit = kStrictMemoryLimit;

  Handles(Ledger& ledger, bool lean)
      : ledger_(ledger), lean_(lean), limit_(lean ? LeanMemoryLimit().bytes : kDefaultLimit) {}
  ~Handles();
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;

  // Null when the size is beyond the limit or the system has no memory.
  HostHandle allocate(uint32_t size);
  HostHandle allocateCopy(const void* bytes, uint32_t size);

  // Each operation names itself (`op`) in the misuse it reports for a
  // handle that is unknown or already freed.
  bool isLive(HostHandle handle) const;
  // Freeing a locked handle is allowed; its locks go with it.
  bool free(HostHandle handle, std::string_view op);
  // False, leaving the handle as it was, when it is locked, unknown, or
  // the new size cannot be given.
  bool resize(HostHandle handle, uint32_t size, std::string_view op);
  void* lock(HostHandle handle, std::string_view op);
  bool unlock(HostHandle handle, std::string_view op);
  uint32_t size(HostHandle handle, std::string_view op) const;
  // The block and its size without a lock, for the host's own reads;
  // false when the handle is not live.
  bool peek(HostHandle handle, const uint8_t** bytes, uint32_t* size) const;

  // A handle that a value owns may not be freed by anyone else.
  void setOwnedByValue(HostHandle handle, bool owned);
  bool ownedByValue(HostHandle handle) const;

  void setLimit(uint64_t bytes) { limit_ = bytes; }
  uint64_t limit() const { return limit_; }

  // The most bytes that live blocks held at once since the last
  // resetPeak (a strict resize holds the old block and the new one
  // together for a moment).
  uint64_t peakBytes() const { return peakBytes_; }
  void resetPeak() { peakBytes_ = liveBytes_; }

  // The last new or grown block refused, over the limit or by the system;
  // nothing since forgetRefusal (or the start).
  const std::optional<MemoryRefusal>& lastRefusal() const { return lastRefusal_; }
  void forgetRefusal() { lastRefusal_.reset(); }

  // "handle of 100 bytes" for each live handle stamped after `sinceStamp`.
  std::vector<std::string> describeLive(uint64_t sinceStamp, size_t most) const;

 private:
  struct Master {
    void* block;  // must stay first: the handle is its address
    uint32_t size;
    int32_t locks;
    bool live;
    bool ownedByValue;
    uint64_t stamp;
  };
  Master* find(HostHandle handle) const;
  Master* findLive(HostHandle handle, std::string_view op) const;
  void* newBlock(uint32_t size);
  // Notes a refused block of size with `others` bytes live beside it.
  void refused(uint32_t size, uint64_t others, bool overLimit, bool resize);
  bool resizeInPlace(Master& master, uint32_t size);

  Ledger& ledger_;
  const bool lean_;
  std::unordered_map<HostHandle, std::unique_ptr<Master>> masters_;
  // Freed masters are kept a while so that a second free is recognised.
  std::deque<HostHandle> freed_;
  uint64_t liveBytes_ = 0;
  uint64_t peakBytes_ = 0;
  uint64_t limit_;
  std::optional<MemoryRefusal> lastRefusal_;
};

}  // namespace hostsim
