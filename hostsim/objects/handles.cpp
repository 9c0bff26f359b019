/*
 * Keeps the host's movable memory blocks, each reached through a heap-allocated Master whose first
 * field is the block pointer that the handle addresses. Operations look the handle up in masters_,
 * and findLive reports a null, unknown or freed one to the ledger. liveBytes_ is the sum of the
 * sizes of the live blocks and is what the limit is measured against, so each path that adds,
 * drops or resizes a block has to adjust it along with the ledger's counts. A strict host fills,
 * poisons and moves blocks; a lean one skips that and resizes with realloc.
 */
#include "hostsim/objects/handles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace hostsim {
namespace {

// How many freed masters stay known. While one is kept, its address cannot be given to a new
// handle, so a late use is reported as a freed handle; once it is dropped, the same use counts as
// an unknown handle.
constexpr size_t kFreedKept = 4096;

std::string named(std::string_view op, const char* what) { return std::string(op) + " of " + what; }

}  // namespace

Handles::~Handles() {
  for (auto& [handle, master] : masters_) {
    if (master->live) std::free(master->block);
  }
}

void Handles::refused(uint32_t size, uint64_t others, bool overLimit, bool resize) {
  lastRefusal_ = MemoryRefusal{size, others, limit_, overLimit, resize};
}

// Only gets the memory or notes the refusal; the caller does the accounting in liveBytes_.
void* Handles::newBlock(uint32_t size) {
  if (size > limit_ || liveBytes_ + size > limit_) {
    refused(size, liveBytes_, true, false);
    return nullptr;
  }
  // malloc(0) may answer null, which would look like running out of memory, so an empty block
  // takes one byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) refused(size, liveBytes_, false, false);
  if (block != nullptr && !lean_) std::memset(block, kFreshByte, size == 0 ? 1 : size);
  return block;
}

HostHandle Handles::allocate(uint32_t size) {
  // The bookkeeping first: when memory runs out on the way, nothing made
  // so far may be left behind.
  auto master = std::make_unique<Master>(Master{nullptr, size, 0, true, false, ledger_.stamp()});
  // The handle is an address inside the Master, which stays put on the heap when the unique_ptr is
  // moved into the map below.
  HostHandle handle = &master->block;
  const auto entry = masters_.emplace(handle, nullptr).first;
  void* block = newBlock(size);
  if (block == nullptr) {
    // Takes out the placeholder made above, so a refused handle leaves no entry behind.
    masters_.erase(entry);
    return nullptr;
  }
  master->block = block;
  entry->second = std::move(master);
  liveBytes_ += size;
  peakBytes_ = std::max(peakBytes_, liveBytes_);
  ++ledger_.current.liveHandles;
  return handle;
}

HostHandle Handles::allocateCopy(const void* bytes, uint32_t size) {
  HostHandle handle = allocate(size);
  if (handle != nullptr && size > 0) std::memcpy(*handle, bytes, size);
  return handle;
}

Handles::Master* Handles::find(HostHandle handle) const {
  auto it = masters_.find(handle);
  return it == masters_.end() ? nullptr : it->second.get();
}

Handles::Master* Handles::findLive(HostHandle handle, std::string_view op) const {
  Master* master = find(handle);
  if (master == nullptr) {
    ledger_.misuse(named(op, handle == nullptr ? "a null handle" : "an unknown handle"));
    return nullptr;
  }
  if (!master->live) {
    ledger_.misuse(named(op, "a freed handle"));
    return nullptr;
  }
  return master;
}

bool Handles::isLive(HostHandle handle) const {
  Master* master = find(handle);
  return master != nullptr && master->live;
}

bool Handles::free(HostHandle handle, std::string_view op) {
  Master* master = findLive(handle, op);
  if (master == nullptr) return false;
  if (!lean_) std::memset(master->block, kFreedByte, master->size);
  std::free(master->block);
  master->block = nullptr;
  master->live = false;
  // The ledger's total must lose the locks that this handle still held, as no unlock can follow
  // for them.
  ledger_.current.heldLocks -= master->locks;
  master->locks = 0;
  liveBytes_ -= master->size;
  --ledger_.current.liveHandles;
  freed_.push_back(handle);
  if (freed_.size() > kFreedKept) {
    masters_.erase(freed_.front());
    freed_.pop_front();
  }
  return true;
}

// A handle that is locked is turned down without a misuse, because the caller may hold a pointer
// into the block that a move would break.
bool Handles::resize(HostHandle handle, uint32_t size, std::string_view op) {
  Master* master = findLive(handle, op);
  if (master == nullptr || master->locks > 0) return false;
  if (lean_) return resizeInPlace(*master, size);
  // The limit is tested as if the old block were gone already. With a limit of 256 MiB and 200 MiB
  // live, growing a 150 MiB handle to 200 MiB is tested as 50 + 200 and passes. The size is added
  // back right after, since the old block still lives until the copy is done.
  liveBytes_ -= master->size;  // the old block goes
  void* block = newBlock(size);
  liveBytes_ += master->size;
  if (block == nullptr) {
    // newBlock records a refusal as a new block, so it is marked here as a resize for the
    // explanation.
    if (lastRefusal_) lastRefusal_->resize = true;
    return false;
  }
  peakBytes_ = std::max(peakBytes_, liveBytes_ + size);  // both blocks, for the copy
  // newBlock has filled the whole new block with kFreshByte, so after this copy the grown part
  // still holds that pattern. When shrinking, only the bytes that fit are copied.
  std::memcpy(block, master->block, size < master->size ? size : master->size);
  std::memset(master->block, kFreedByte, master->size);
  std::free(master->block);
  liveBytes_ = liveBytes_ - master->size + size;
  master->block = block;
  master->size = size;
  return true;
}

bool Handles::resizeInPlace(Master& master, uint32_t size) {
  if (size > limit_ || liveBytes_ - master.size + size > limit_) {
    refused(size, liveBytes_ - master.size, true, true);
    return false;
  }
  // When realloc fails it leaves the old block valid, so the master must not be changed before the
  // null check. A size of 0 is raised to 1 because realloc to 0 may free the block.
  void* block = std::realloc(master.block, size == 0 ? 1 : size);
  if (block == nullptr) {
    refused(size, liveBytes_ - master.size, false, true);
    return false;
  }
  liveBytes_ = liveBytes_ - master.size + size;
  peakBytes_ = std::max(peakBytes_, liveBytes_);
  master.block = block;
  master.size = size;
  return true;
}

void* Handles::lock(HostHandle handle, std::string_view op) {
  Master* master = findLive(handle, op);
  if (master == nullptr) return nullptr;
  ++master->locks;
  ++ledger_.current.heldLocks;
  // The pointer holds until the handle is freed; the lock count stops a resize but not a free.
  return master->block;
}

bool Handles::unlock(HostHandle handle, std::string_view op) {
  Master* master = findLive(handle, op);
  if (master == nullptr) return false;
  if (master->locks == 0) {
    ledger_.misuse(named(op, "a handle that is not locked"));
    return false;
  }
  --master->locks;
  --ledger_.current.heldLocks;
  return true;
}

uint32_t Handles::size(HostHandle handle, std::string_view op) const {
  Master* master = findLive(handle, op);
  // A 0 can mean an empty block as well as a handle that is not live; only the latter leaves a
  // misuse in the ledger.
  return master == nullptr ? 0 : master->size;
}

bool Handles::peek(HostHandle handle, const uint8_t** bytes, uint32_t* size) const {
  Master* master = find(handle);
  // Uses find and not findLive, so that the host's own look at a dead handle is not reported as a
  // misuse.
  if (master == nullptr || !master->live) return false;
  *bytes = static_cast<const uint8_t*>(master->block);
  *size = master->size;
  return true;
}

void Handles::setOwnedByValue(HostHandle handle, bool owned) {
  if (Master* master = find(handle)) master->ownedByValue = owned;
}

bool Handles::ownedByValue(HostHandle handle) const {
  Master* master = find(handle);
  return master != nullptr && master->live && master->ownedByValue;
}

std::vector<std::string> Handles::describeLive(uint64_t sinceStamp, size_t most) const {
  std::vector<const Master*> found;
  for (const auto& [handle, master] : masters_) {
    if (master->live && master->stamp > sinceStamp) found.push_back(master.get());
  }
  // The map has no useful order, so the stamps put the lines in order of allocation.
  std::sort(found.begin(), found.end(),
            [](const Master* a, const Master* b) { return a->stamp < b->stamp; });
  std::vector<std::string> lines;
  for (const Master* master : found) {
    // With most = 2 and five handles found, two are described and the last line reads "... and 3
    // more handles".
    if (lines.size() == most) {
      lines.push_back("... and " + std::to_string(found.size() - most) + " more handles");
      break;
    }
    std::string line = "live handle of " + std::to_string(master->size) + " bytes";
    if (master->locks > 0) line += ", locked " + std::to_string(master->locks) + " times";
    if (master->ownedByValue) line += ", owned by a value";
    lines.push_back(line);
  }
  return lines;
}

}  // namespace hostsim
