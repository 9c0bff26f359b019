/*
 * Grows a run of bytes by linking locked host handles, each starting with a Head that its bytes
 * follow. Append copies through Put, which calls NextChunk whenever the last chunk is full, while
 * Take comes here only when a piece does not fit. Free gives the handles back and resets the chain
 * for reuse.
 */
#include "persist/chunk_chain.h"

#include <cstring>

ErrorCode ChunkChain::Append(const void* bytes, uint32_t count) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  return Put(count,
             [&](uint8_t* dest, uint32_t done, uint32_t n) { std::memcpy(dest, from + done, n); });
}

ErrorCode ChunkChain::NextChunk(uint32_t count) {
  // Added in 64 bits, so the sum cannot wrap past the limit it is tested against.
  if (uint64_t{size()} + count > UINT32_MAX) return error::kFromLingo;
  const uint32_t bytes = nextBytes_;
  const HostHandle handle = memory_->NewHandle(bytes);
  if (handle == nullptr) return error::kMemory;
  auto* head = static_cast<Head*>(memory_->LockHandle(handle));
  if (head == nullptr) {
    memory_->FreeHandle(handle);
    return error::kMemory;
  }
  *head = {nullptr, handle, 0, 0};
  if (lastHead_ == nullptr) {
    firstHead_ = head;
  } else {
    // The last chunk's fill is known only from end_ and begin_, so it must be recorded before both
    // move to the new chunk.
    lastHead_->used = static_cast<uint32_t>(end_ - begin_);
    lastHead_->next = head;
    before_ += lastHead_->used;
  }
  lastHead_ = head;
  begin_ = end_ = reinterpret_cast<uint8_t*>(head + 1);
  limit_ = reinterpret_cast<uint8_t*>(head) + bytes;
  nextBytes_ = SizeAfter(nextBytes_, 1, sizes_);
  return error::kOk;
}

uint8_t* ChunkChain::TakeInNextChunk(uint32_t count) {
  if (ErrorCode e = NextChunk(count)) {
    failure_ = e;
    return nullptr;
  }
  uint8_t* const at = end_;
  end_ = at + count;
  return at;
}

void ChunkChain::Free() {
  for (Head* head = firstHead_; head != nullptr;) {
    Head* next = head->next;
    // The head lies inside the handle's own memory, so next and handle are read before it is
    // freed.
    const HostHandle handle = head->handle;
    memory_->UnlockHandle(handle);
    memory_->FreeHandle(handle);
    head = next;
  }
  firstHead_ = lastHead_ = nullptr;
  begin_ = end_ = limit_ = nullptr;
  before_ = 0;
  nextBytes_ = kFirstChunkBytes;
}
