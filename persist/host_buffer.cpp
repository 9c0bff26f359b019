/*
 * Bytes are added through Reserve, which calls Grow only when the spare room is too small; growing
 * can move the block, so earlier pointers into it go stale.
 */
#include "persist/host_buffer.h"

#include <cstring>

namespace {

constexpr uint32_t kLargest = UINT32_MAX;

}  // namespace

ErrorCode HostBuffer::Append(const void* bytes, uint32_t count) {
  if (ErrorCode e = Reserve(count)) return e;
  // End() is taken after Reserve, which may have replaced block_.
  if (count > 0) std::memcpy(End(), bytes, count);
  Advance(count);
  return error::kOk;
}

void HostBuffer::DropFront(uint32_t count) {
  if (count == 0) return;
  // The ranges may overlap, hence memmove.
  std::memmove(block_, block_ + count, size_ - count);
  size_ -= count;
}

ErrorCode HostBuffer::Grow(uint32_t count) {
  // Subtracting avoids wraparound: at size_ 4294967290, 5 more bytes pass and 6 are refused.
  if (count > kLargest - size_) return error::kFromLingo;
  const uint32_t newCapacity = size_ + count;

  if (handle_ == nullptr) {
    handle_ = memory_->NewHandle(newCapacity);
    if (handle_ == nullptr) return error::kMemory;
  } else {
    // A locked block cannot move; the host may move it to grow it.
    memory_->UnlockHandle(handle_);
    block_ = nullptr;
    const bool grown = memory_->ResizeHandle(handle_, newCapacity) != 0;  // nonzero: done
    if (!grown) {
      // After a failed resize, relocking keeps the old contents usable with their sizes unchanged.
      block_ = static_cast<uint8_t*>(memory_->LockHandle(handle_));
      if (block_ == nullptr) size_ = capacity_ = 0;
      return error::kMemory;
    }
  }
  block_ = static_cast<uint8_t*>(memory_->LockHandle(handle_));
  if (block_ == nullptr) {
    size_ = capacity_ = 0;
    return error::kMemory;
  }
  capacity_ = newCapacity;
  return error::kOk;
}

void HostBuffer::Free() {
  if (handle_ != nullptr) {
    // A failed lock leaves handle_ set but block_ null, so there is no lock to undo.
    if (block_ != nullptr) memory_->UnlockHandle(handle_);
    memory_->FreeHandle(handle_);
  }
  handle_ = nullptr;
  block_ = nullptr;
  size_ = capacity_ = 0;
}
