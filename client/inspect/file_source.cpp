/*
 * Serves reads at any offset through one window of buffered bytes. open() must succeed first,
 * since it finds the size that Read checks against. A read inside the window is copied from it,
 * one outside refills it from the wanted offset, and one larger than the window bypasses it.
 */
#include "client/inspect/file_source.h"

#include <algorithm>
#include <cstring>

#include "client/session/utf8_path.h"

namespace client {
namespace {

constexpr uint32_t kWindowSize = 64 * 1024;

}  // namespace

bool FileBytes::open(const std::string& utf8Name) {
  in_.open(PathFromUtf8(utf8Name), std::ios::binary);
  if (!in_) return false;
  in_.seekg(0, std::ios::end);
  const std::streamoff end = in_.tellg();
  if (end < 0) return false;
  size_ = static_cast<uint64_t>(end);
  return true;
}

bool FileBytes::Read(uint64_t offset, void* out, uint32_t count) {
  // Comparing with the rest, not with offset + count, cannot overflow.
  if (offset > size_ || count > size_ - offset) return false;
  auto* to = static_cast<uint8_t*>(out);
  if (count > kWindowSize) {  // a large read goes straight to the caller
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(to), count);
    return static_cast<uint32_t>(in_.gcount()) == count;
  }
  const bool held = offset >= windowStart_ && offset - windowStart_ + count <= window_.size();
  if (!held) {
    window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindowSize, size_ - offset)));
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(window_.data()), static_cast<std::streamsize>(window_.size()));
    windowStart_ = offset;
    if (static_cast<size_t>(in_.gcount()) != window_.size()) {
      // Drops the partial bytes, so that a later read cannot take them for the file's.
      window_.clear();
      return false;
    }
  }
  if (count > 0) std::memcpy(to, window_.data() + (offset - windowStart_), count);
  return true;
}

}  // namespace client
