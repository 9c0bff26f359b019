/*
 * Gives the module a file to read and write through a single window of bytes held in memory. Open
 * sets up the file, its size and an empty window; readBytes and writeBytes copy between the caller
 * and the window, and moveWindow reloads it when position_ falls outside. Changed bytes are marked
 * by dirty_ and reach the file through flush, which runs before the window moves, on FinishWriting
 * and on closing. A non-null file_ is what marks the stream as open.
 */
#include "hostsim/stream_object.h"

#include <algorithm>
#include <cstring>

#include "hostsim/host_state.h"
#include "hostsim/platform_files.h"

namespace hostsim {
namespace {

// The highest position that the 32-bit interface can express.
constexpr uint64_t kLastPosition = 0xFFFFFFFFu;

}  // namespace

StreamObject::StreamObject(HostState& state, std::string name, std::string path)
    : HostObject(state, "stream", std::move(name), true, nullptr), path_(std::move(path)) {}

StreamObject::~StreamObject() {
  // Closes the file only; it neither writes out the window nor lowers the count of open streams.
  // Close and lastReleased do both and leave file_ null.
  if (file_ != nullptr) std::fclose(file_);
}

void StreamObject::lastReleased() {
  if (file_ == nullptr) return;
  misuse("released while open");
  // Still writes out the changed window, and the count is then lowered to match the one added by
  // Open.
  closeFile();
  --state_.ledger.current.openStreams;
}

HostStatus StreamObject::Open(int32_t mode, int32_t flags) {
  const Gate g = enter("Open", [&] { return std::to_string(mode) + ", " + std::to_string(flags); });
  if (g.refused) return g.status;
  // A stream that is open cannot be opened again, and only mode 2 allows writing.
  if (file_ != nullptr || (mode != 0 && mode != 2)) return kStatusFailed;
  writable_ = mode == 2;
  file_ = platform::openFile(path_, writable_);
  if (file_ == nullptr) return kStatusFailed;
  // The size bounds every read and seek, so without it the stream goes back to being closed.
  if (!platform::fileSize(file_, &size_)) {
    std::fclose(file_);
    file_ = nullptr;
    return kStatusFailed;
  }
  position_ = 0;
  windowStart_ = 0;
  windowLength_ = 0;
  dirty_ = false;
  window_.resize(kWindowSize);
  // Counted after the last failing return, so each count stands for a file that is really open.
  ++state_.ledger.current.openStreams;
  return g.status;
}

bool StreamObject::closeFile() {
  // Flush needs the file still open and so comes first. The file is closed even if the flush
  // fails. Callers make sure that file_ is not null and lower the count themselves.
  const bool flushed = flush();
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  window_.clear();
  window_.shrink_to_fit();
  return flushed && closed;
}

HostStatus StreamObject::Close() {
  const Gate g = enter("Close");
  // Asks dead() where the other operations ask g.refused, so a live stream is closed even when the
  // gate refuses the call.
  if (dead() || file_ == nullptr) return kStatusFailed;
  const bool closed = closeFile();
  --state_.ledger.current.openStreams;
  if (g.faulted) return g.status;
  return closed ? kStatusOk : kStatusFailed;
}

bool StreamObject::flush() {
  if (!dirty_) return true;
  // The seek is needed each time, as loading the window also moves the file's position, and C
  // requires one between reading and writing. On failure dirty_ stays set and the bytes stay in
  // the window.
  if (!platform::seekTo(file_, windowStart_) ||
      std::fwrite(window_.data(), 1, windowLength_, file_) != windowLength_) {
    return false;
  }
  dirty_ = false;
  return true;
}

bool StreamObject::moveWindow(uint64_t offset) {
  // Must run before windowStart_ changes, or the changed bytes would land at the new offset.
  if (!flush()) return false;
  windowStart_ = offset;
  windowLength_ = 0;
  // At the end of the file there is nothing to load; the empty window is a place for appended
  // bytes.
  if (offset >= size_) return true;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kWindowSize, size_ - offset));
  if (!platform::seekTo(file_, offset)) return false;
  windowLength_ = std::fread(window_.data(), 1, wanted, file_);
  return windowLength_ == wanted;
}

uint32_t StreamObject::readBytes(uint8_t* out, uint32_t count) {
  uint32_t done = 0;
  while (done < count && position_ < size_) {
    const bool inWindow = position_ >= windowStart_ && position_ < windowStart_ + windowLength_;
    if (!inWindow && !moveWindow(position_)) break;
    // With an empty window n would be 0 and the loop would never end.
    if (windowLength_ == 0) break;
    const size_t offset = static_cast<size_t>(position_ - windowStart_);
    const size_t n = std::min<size_t>(count - done, windowLength_ - offset);
    std::memcpy(out + done, window_.data() + offset, n);
    done += static_cast<uint32_t>(n);
    position_ += n;
  }
  return done;
}

uint32_t StreamObject::writeBytes(const uint8_t* in, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    // The window takes bytes anywhere within it, and right after its end
    // while it has room; no gap is left, since the position never passes
    // the end of the file.
    const bool fits = position_ >= windowStart_ && position_ <= windowStart_ + windowLength_ &&
                      position_ < windowStart_ + kWindowSize;
    // Moving loads the bytes already in the file, so overwriting a part of them keeps the rest.
    if (!fits && !moveWindow(position_)) break;
    const size_t offset = static_cast<size_t>(position_ - windowStart_);
    const size_t n = std::min<size_t>(count - done, kWindowSize - offset);
    std::memcpy(window_.data() + offset, in + done, n);
    // Grows only when the write passes the old end: with length 10, offset 8 and n = 5 it becomes
    // 13.
    windowLength_ = std::max(windowLength_, offset + n);
    dirty_ = true;
    done += static_cast<uint32_t>(n);
    position_ += n;
    size_ = std::max(size_, position_);
  }
  return done;
}

HostStatus StreamObject::Read(void* buffer, uint32_t count, uint32_t* bytesRead) {
  const Gate g = enter("Read", [&] { return std::to_string(count); });
  if (bytesRead != nullptr) *bytesRead = 0;
  if (g.refused) return g.status;
  if (file_ == nullptr || (buffer == nullptr && count > 0)) return kStatusFailed;
  const uint32_t done = readBytes(static_cast<uint8_t*>(buffer), count);
  if (bytesRead != nullptr) *bytesRead = done;
  // A short read fails, yet bytesRead tells how much arrived: 20 bytes asked for at position 90 of
  // 100 give 10.
  return done == count ? g.status : kStatusFailed;
}

HostStatus StreamObject::Write(const void* buffer, uint32_t count, uint32_t* bytesWritten) {
  const Gate g = enter("Write", [&] { return std::to_string(count); });
  if (bytesWritten != nullptr) *bytesWritten = 0;
  if (g.refused) return g.status;
  if (file_ == nullptr || !writable_ || (buffer == nullptr && count > 0)) return kStatusFailed;
  // Refused whole, before a byte is taken: 0x20 bytes at 0xFFFFFFF0 would pass the limit, 0x0F
  // would just reach it.
  if (position_ + count > kLastPosition) return kStatusFailed;
  const uint32_t done = writeBytes(static_cast<const uint8_t*>(buffer), count);
  if (bytesWritten != nullptr) *bytesWritten = done;
  return done == count ? g.status : kStatusFailed;
}

HostStatus StreamObject::GetPosition(uint32_t* position) {
  const Gate g = enter("GetPosition");
  if (position == nullptr) {
    misuse("GetPosition without a place for the position");
    return kStatusFailed;
  }
  *position = 0;
  if (g.refused) return g.status;
  // Reading on through a larger file can carry position_ beyond 32 bits; that fails instead of
  // giving a cut number.
  if (file_ == nullptr || position_ > kLastPosition) return kStatusFailed;
  *position = static_cast<uint32_t>(position_);
  return g.status;
}

HostStatus StreamObject::SetPosition(uint32_t position) {
  const Gate g = enter("SetPosition", [&] { return std::to_string(position); });
  if (g.refused) return g.status;
  // The end itself is allowed, for appending. Going past it is not, which upholds the rule that
  // writeBytes leaves no gap.
  if (file_ == nullptr || position > size_) return kStatusFailed;
  position_ = position;
  return g.status;
}

HostStatus StreamObject::FinishWriting() {
  const Gate g = enter("FinishWriting");
  if (g.refused) return g.status;
  if (file_ == nullptr) return kStatusFailed;
  // Two stages: flush passes the window to the C library, fflush passes the library's own buffer
  // on to the system.
  if (!flush() || std::fflush(file_) != 0) return kStatusFailed;
  return g.status;
}

}  // namespace hostsim
