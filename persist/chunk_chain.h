// A run of bytes in a chain of host handles that never grow or move: the
// save's value and its symbol table are put together in these, then
// written chunk by chunk in the file's order. A chain's first chunk has 4
// KiB, so that a small value asks for little. The value's later chunks
// have 64 KiB each, as many bytes as a host's stream is likely to take in
// one write without a copy of its own; the symbol table's double from 4
// KiB up to 64 KiB, so that a table of a few names more than fit the
// first chunk does not leave most of a large one unused. Every chunk
// stays locked from when it is made until Free.
#pragma once

#include <cstdint>

#include "context/error_code.h"
#include "context/no_throw.h"
#include "host/memory_interface.h"

class ChunkChain {
 public:
  static constexpr uint32_t kFirstChunkBytes = 4096;
  static constexpr uint32_t kChunkBytes = 65536;
  // Reserve takes at most this many bytes in one piece: every chunk holds
  // them whole.
  static constexpr uint32_t kLargestPiece = 1024;

  enum class Sizes {
    kLargeAfterFirst,  // 4 KiB, then 64 KiB each
    kDoubling,         // 4, 8, 16 and 32 KiB, then 64 KiB each
  };

  explicit ChunkChain(HostMemoryInterface* memory, Sizes sizes = Sizes::kLargeAfterFirst)
      : memory_(memory), sizes_(sizes) {}
  ~ChunkChain() {
    NoThrowVoid([&] { Free(); });
  }
  ChunkChain(const ChunkChain&) = delete;
  ChunkChain& operator=(const ChunkChain&) = delete;

  // Makes room for count bytes (at most kLargestPiece) in one piece at
  // End(), in a new chunk when the last one lacks it; what the last chunk
  // leaves over is not part of the run. 9000 when the host has no memory;
  // 5002 when the run would no longer be addressable by a file's 32-bit
  // positions.
  ErrorCode Reserve(uint32_t count) {
    if (count <= static_cast<uint32_t>(limit_ - end_)) return error::kOk;
    return NextChunk(count);
  }
  uint8_t* End() { return end_; }
  // Counts count bytes written at End().
  void Advance(uint32_t count) { end_ += count; }
  // Reserve and Advance in one: room for count bytes (1 to
  // kLargestPiece) in one piece, counted as written, at the place it
  // returns, where the caller writes them. Null when the chain cannot
  // grow; Failure() then tells why. The caller keeps the place in a
  // register: its stores, through a byte pointer that may alias anything,
  // then make the compiler read nothing of the chain again.
  uint8_t* Take(uint32_t count) {
    uint8_t* const at = end_;
    if (count > static_cast<uint32_t>(limit_ - at)) return TakeInNextChunk(count);
    // Room for count > 0 bytes is in a chunk: said so that the callers'
    // test for null stays on the other path.
    if (at == nullptr) __builtin_unreachable();
    end_ = at + count;
    return at;
  }
  // The bytes that the last chunk has room for after End().
  uint32_t Room() const { return static_cast<uint32_t>(limit_ - end_); }
  // Why the last Take gave null.
  ErrorCode Failure() const { return failure_; }

  // count bytes of any length at the end, in as many pieces as the chunks
  // need: fill(dest, done, n) writes n bytes at dest, the bytes from done
  // on.
  template <class Fill>
  ErrorCode Put(uint32_t count, Fill&& fill) {
    uint32_t done = 0;
    while (done < count) {
      if (end_ == limit_) {
        if (ErrorCode e = NextChunk(1)) return e;
      }
      const uint32_t room = static_cast<uint32_t>(limit_ - end_);
      const uint32_t n = count - done < room ? count - done : room;
      fill(end_, done, n);
      end_ += n;
      done += n;
    }
    return error::kOk;
  }
  // Put, copying.
  ErrorCode Append(const void* bytes, uint32_t count);

  // The bytes in the chain.
  uint32_t size() const { return static_cast<uint32_t>(before_ + (end_ - begin_)); }
  // The first chunk's bytes, null while there is none.
  uint8_t* First() const { return firstHead_ == nullptr ? nullptr : FirstBytes(); }
  bool empty() const { return size() == 0; }

  // Calls piece(bytes, count) for the bytes of each chunk in order; the
  // first nonzero code ends it and is returned.
  template <class Piece>
  ErrorCode EachPiece(Piece&& piece) const {
    for (Head* head = firstHead_; head != nullptr; head = head->next) {
      const uint32_t used = head == lastHead_ ? static_cast<uint32_t>(end_ - begin_) : head->used;
      if (used == 0) continue;
      if (ErrorCode e = piece(reinterpret_cast<uint8_t*>(head + 1), used)) return e;
    }
    return error::kOk;
  }

  // Gives every chunk back; the chain is empty again.
  void Free();

  // The most bytes that the chain's chunk number `index` (0 the first)
  // holds: its size less its head.
  static constexpr uint32_t RoomOfChunk(uint32_t index, Sizes sizes) {
    return SizeAfter(kFirstChunkBytes, index, sizes) - static_cast<uint32_t>(sizeof(Head));
  }

 private:
  // The start of every chunk, before its bytes.
  struct Head {
    Head* next;         // the next chunk's head, locked as this one
    HostHandle handle;  // this chunk's handle
    uint32_t used;      // its bytes, once a later chunk follows
    uint32_t reserved;  // keeps the bytes 8-aligned on 32-bit machines
  };
  [[gnu::noinline]] ErrorCode NextChunk(uint32_t count);
  [[gnu::noinline]] uint8_t* TakeInNextChunk(uint32_t count);
  // The size of the chunk `steps` chunks after one of `bytes`.
  static constexpr uint32_t SizeAfter(uint32_t bytes, uint32_t steps, Sizes sizes) {
    for (uint32_t i = 0; i < steps && bytes < kChunkBytes; ++i) {
      bytes = sizes == Sizes::kDoubling ? bytes * 2 : kChunkBytes;
    }
    return bytes;
  }
  uint8_t* FirstBytes() const { return reinterpret_cast<uint8_t*>(firstHead_ + 1); }

  HostMemoryInterface* memory_;
  Sizes sizes_;
  Head* firstHead_ = nullptr;
  Head* lastHead_ = nullptr;
  uint8_t* begin_ = nullptr;  // the last chunk's bytes
  uint8_t* end_ = nullptr;    // the end of what was written there
  uint8_t* limit_ = nullptr;  // the end of its room
  uint64_t before_ = 0;       // the bytes of the chunks before the last
  uint32_t nextBytes_ = kFirstChunkBytes;
  ErrorCode failure_;  // of the last Take that gave null
};
