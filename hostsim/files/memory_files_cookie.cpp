// Streams of memory through the C library's custom streams (fopencookie).
#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "hostsim/files/memory_files.h"

namespace hostsim {
namespace {

struct Cookie {
  std::shared_ptr<MemoryFiles::Body> body;
  uint64_t position = 0;
};

ssize_t readCookie(void* cookie, char* out, size_t count) {
  auto* c = static_cast<Cookie*>(cookie);
  const std::string& bytes = c->body->bytes;
  if (c->position >= bytes.size()) return 0;
  const size_t n = std::min<uint64_t>(count, bytes.size() - c->position);
  std::memcpy(out, bytes.data() + c->position, n);
  c->position += n;
  return static_cast<ssize_t>(n);
}

ssize_t writeCookie(void* cookie, const char* in, size_t count) {
  auto* c = static_cast<Cookie*>(cookie);
  std::string& bytes = c->body->bytes;
  try {
    if (bytes.size() < c->position + count) bytes.resize(c->position + count);
  } catch (const std::bad_alloc&) {
    return 0;  // a short write: the stream answers a failure
  }
  std::memcpy(bytes.data() + c->position, in, count);
  c->position += count;
  return static_cast<ssize_t>(count);
}

int seekCookie(void* cookie, off64_t* offset, int whence) {
  auto* c = static_cast<Cookie*>(cookie);
  const int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<int64_t>(c->position)
                                            : static_cast<int64_t>(c->body->bytes.size());
  const int64_t target = base + *offset;
  // No gap past the end: the host's streams never ask for one.
  if (target < 0 || static_cast<uint64_t>(target) > c->body->bytes.size()) return -1;
  c->position = static_cast<uint64_t>(target);
  *offset = target;
  return 0;
}

int closeCookie(void* cookie) {
  delete static_cast<Cookie*>(cookie);
  return 0;
}

}  // namespace

bool MemoryFiles::Available() { return true; }

std::FILE* OpenMemoryStream(std::shared_ptr<MemoryFiles::Body> body, bool forWriting) {
  auto* cookie = new (std::nothrow) Cookie{std::move(body), 0};
  if (cookie == nullptr) return nullptr;
  const cookie_io_functions_t functions = {readCookie, forWriting ? writeCookie : nullptr,
                                           seekCookie, closeCookie};
  std::FILE* file = fopencookie(cookie, forWriting ? "r+b" : "rb", functions);
  if (file == nullptr) {
    delete cookie;
    return nullptr;
  }
  // Buffered: an unbuffered custom stream would be read a byte a call. The
  // host's stream seeks before each read or write, which flushes, and a
  // large read or write goes straight to the cookie anyway.
  return file;
}

}  // namespace hostsim
