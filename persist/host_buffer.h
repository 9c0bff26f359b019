// A growing run of bytes in a handle of the host's memory service, kept
// locked while it is written or read and unlocked only to grow. The load
// reads the value and the symbol table into these, each grown by exactly
// the bytes that the file must hold; the save builds its file in chunks
// that never move instead (persist/chunk_chain.h).
#pragma once

#include <cstdint>

#include "context/error_code.h"
#include "context/no_throw.h"
#include "host/memory_interface.h"

class HostBuffer {
 public:
  explicit HostBuffer(HostMemoryInterface* memory) : memory_(memory) {}
  ~HostBuffer() {
    NoThrowVoid([&] { Free(); });
  }
  HostBuffer(const HostBuffer&) = delete;
  HostBuffer& operator=(const HostBuffer&) = delete;

  // Makes room for count more bytes at the end, growing the handle by
  // just that much. 9000 when the host has no memory for it; 5002 when the
  // bytes would no longer be addressable by a file's 32-bit positions.
  ErrorCode Reserve(uint32_t count) {
    if (count <= capacity_ - size_) return error::kOk;
    return Grow(count);
  }
  // The end of what has been written, with Reserve's room behind it.
  uint8_t* End() { return block_ + size_; }
  // Counts count bytes written at End().
  void Advance(uint32_t count) { size_ += count; }
  // Reserve, then copy.
  ErrorCode Append(const void* bytes, uint32_t count);
  // Drops the first count bytes (at most size()); the rest moves to the
  // front, and the room stays.
  void DropFront(uint32_t count);

  uint8_t* data() { return block_; }
  const uint8_t* data() const { return block_; }
  uint32_t size() const { return size_; }

  // Gives the handle back; the buffer is empty again.
  void Free();

 private:
  [[gnu::noinline]] ErrorCode Grow(uint32_t count);

  HostMemoryInterface* memory_;
  HostHandle handle_ = nullptr;
  uint8_t* block_ = nullptr;  // the locked block, null while there is none
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};
