#include "hostsim/files/stream_object.h"

#include <algorithm>
#include <cstring>

#include "hostsim/files/platform_files.h"
#include "hostsim/host_state.h"

namespace hostsim {
namespace {

constexpr uint64_t kLastPosition = 0xFFFFFFFFu;

}  // namespace

StreamObject::StreamObject(HostState& state, std::string name, std::string path)
    : HostObject(state, "stream", std::move(name), true, nullptr), path_(std::move(path)) {}

StreamObject::~StreamObject() {
  if (file_ != nullptr) std::fclose(file_);
}

void StreamObject::lastReleased() {
  if (file_ == nullptr) return;
  misuse("released while open");
  closeFile();
  --state_.ledger.current.openStreams;
}

HostStatus StreamObject::Open(int32_t mode, int32_t flags) {
  const auto args = [&] { return std::to_string(mode) + ", " + std::to_string(flags); };
  return operation("Open", args, [&](const Gate&) {
    if (file_ != nullptr || (mode != kStreamRead && mode != kStreamWrite)) return kStatusFailed;
    // First: running out of memory leaves nothing open. Every byte of the
    // window is written before it is read, so it needs no clearing, and
    // it is kept for the next Open of the stream.
    if (window_ == nullptr) window_.reset(new uint8_t[kWindowSize]);
    writable_ = mode == kStreamWrite;
    MemoryFiles& memory = state_.memoryFiles;
    file_ = memory.Serves(path_) ? memory.OpenFile(path_, writable_, &size_)
                                 : platform::OpenFile(path_, writable_, &size_);
    if (file_ == nullptr) return kStatusFailed;
    position_ = 0;
    atStart_ = true;
    windowStart_ = 0;
    windowLength_ = 0;
    dirty_ = false;
    ++state_.ledger.current.openStreams;
    return kStatusOk;
  });
}

bool StreamObject::closeFile() {
  const bool flushed = flush();
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return flushed && closed;
}

// No fault keeps Close from closing, so it passes the gate without the
// refusal of the other operations.
HostStatus StreamObject::Close() {
  Gate g{false, false, kStatusOk};
  try {
    g = enter("Close", noArguments);
  } catch (const std::bad_alloc&) {
    g = {false, true, kStatusOutOfMemory};
  }
  if (dead() || file_ == nullptr) return kStatusFailed;
  const bool closed = closeFile();
  --state_.ledger.current.openStreams;
  if (g.faulted) return g.status;
  return closed ? kStatusOk : kStatusFailed;
}

// A file just opened stands at its start: the first read or write there
// needs no seek. Every later one seeks, as C's streams want between a
// read and a write.
bool StreamObject::SeekTo(uint64_t offset) {
  const bool there = atStart_ && offset == 0;
  atStart_ = false;
  return there || platform::SeekTo(file_, offset);
}

bool StreamObject::flush() {
  if (!dirty_) return true;
  if (!SeekTo(windowStart_) ||
      std::fwrite(window_.get(), 1, windowLength_, file_) != windowLength_) {
    return false;
  }
  dirty_ = false;
  return true;
}

bool StreamObject::moveWindow(uint64_t offset) {
  if (!flush()) return false;
  windowStart_ = offset;
  windowLength_ = 0;
  if (offset >= size_) return true;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kWindowSize, size_ - offset));
  if (!SeekTo(offset)) return false;
  windowLength_ = std::fread(window_.get(), 1, wanted, file_);
  return windowLength_ == wanted;
}

uint32_t StreamObject::readBytes(uint8_t* out, uint32_t count) {
  uint32_t done = 0;
  while (done < count && position_ < size_) {
    const bool inWindow = position_ >= windowStart_ && position_ < windowStart_ + windowLength_;
    // Like any buffered stream, a read of a window or more that the window
    // does not hold goes straight to the caller's memory.
    if (!inWindow && count - done >= kWindowSize) {
      const size_t wanted = count - done;
      const size_t got = readDirect(out + done, wanted);
      done += static_cast<uint32_t>(got);
      if (got < wanted) break;
      continue;
    }
    if (!inWindow && !moveWindow(position_)) break;
    if (windowLength_ == 0) break;
    const size_t offset = static_cast<size_t>(position_ - windowStart_);
    const size_t n = std::min<size_t>(count - done, windowLength_ - offset);
    std::memcpy(out + done, window_.get() + offset, n);
    done += static_cast<uint32_t>(n);
    position_ += n;
  }
  return done;
}

size_t StreamObject::readDirect(uint8_t* out, size_t count) {
  if (!flush()) return 0;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, size_ - position_));
  if (!SeekTo(position_)) return 0;
  const size_t got = std::fread(out, 1, wanted, file_);
  position_ += got;
  return got;
}

size_t StreamObject::writeDirect(const uint8_t* in, size_t count) {
  // The window's bytes go first; the window then starts afresh after the
  // bytes written, so it never holds what the file no longer does.
  if (!flush() || !SeekTo(position_)) return 0;
  const size_t put = std::fwrite(in, 1, count, file_);
  position_ += put;
  size_ = std::max(size_, position_);
  windowStart_ = position_;
  windowLength_ = 0;
  return put;
}

uint32_t StreamObject::writeBytes(const uint8_t* in, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    if (count - done >= kWindowSize) {
      const size_t put = writeDirect(in + done, count - done);
      done += static_cast<uint32_t>(put);
      if (put == 0) break;
      continue;
    }
    // The window takes bytes anywhere within it, and right after its end
    // while it has room; no gap is left, since the position never passes
    // the end of the file.
    const bool fits = position_ >= windowStart_ && position_ <= windowStart_ + windowLength_ &&
                      position_ < windowStart_ + kWindowSize;
    if (!fits && !moveWindow(position_)) break;
    const size_t offset = static_cast<size_t>(position_ - windowStart_);
    const size_t n = std::min<size_t>(count - done, kWindowSize - offset);
    std::memcpy(window_.get() + offset, in + done, n);
    windowLength_ = std::max(windowLength_, offset + n);
    dirty_ = true;
    done += static_cast<uint32_t>(n);
    position_ += n;
    size_ = std::max(size_, position_);
  }
  return done;
}

HostStatus StreamObject::Read(void* buffer, uint32_t count, uint32_t* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  return operation(
      "Read", [&] { return std::to_string(count); },
      [&](const Gate&) {
        if (file_ == nullptr || (buffer == nullptr && count > 0)) return kStatusFailed;
        const uint32_t done = readBytes(static_cast<uint8_t*>(buffer), count);
        if (bytesRead != nullptr) *bytesRead = done;
        return done == count ? kStatusOk : kStatusFailed;
      });
}

HostStatus StreamObject::Write(const void* buffer, uint32_t count, uint32_t* bytesWritten) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  return operation(
      "Write", [&] { return std::to_string(count); },
      [&](const Gate&) {
        if (file_ == nullptr || !writable_ || (buffer == nullptr && count > 0))
          return kStatusFailed;
        if (position_ + count > kLastPosition) return kStatusFailed;
        const uint32_t done = writeBytes(static_cast<const uint8_t*>(buffer), count);
        if (bytesWritten != nullptr) *bytesWritten = done;
        return done == count ? kStatusOk : kStatusFailed;
      });
}

HostStatus StreamObject::GetPosition(uint32_t* position) {
  return operation("GetPosition", noArguments,
                   Place<uint32_t>{position, 0, "a place for the position"}, [&](const Gate&) {
                     if (file_ == nullptr || position_ > kLastPosition) return kStatusFailed;
                     *position = static_cast<uint32_t>(position_);
                     return kStatusOk;
                   });
}

HostStatus StreamObject::SetPosition(uint32_t position) {
  return operation(
      "SetPosition", [&] { return std::to_string(position); },
      [&](const Gate&) {
        if (file_ == nullptr || position > size_) return kStatusFailed;
        position_ = position;
        return kStatusOk;
      });
}

HostStatus StreamObject::FinishWriting() {
  return operation("FinishWriting", noArguments, [&](const Gate&) {
    if (file_ == nullptr) return kStatusFailed;
    return flush() && std::fflush(file_) == 0 ? kStatusOk : kStatusFailed;
  });
}

}  // namespace hostsim
