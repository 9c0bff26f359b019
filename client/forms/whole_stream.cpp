#include "client/forms/whole_stream.h"

#include <algorithm>

namespace client {

bool ReadWholeStream(std::istream& in, std::string* text) {
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) {
    in.setstate(std::ios::badbit);
    return false;
  }
  size_t block = size_t{1} << 16;
  for (;;) {
    const size_t used = text->size();
    // resize writes the block's bytes once; growing by doubling keeps the
    // copies of a long text to about its own length.
    text->resize(used + block);
    std::streamsize got = 0;
    try {
      got = buffer->sgetn(text->data() + used, static_cast<std::streamsize>(block));
    } catch (...) {
      text->resize(used);
      in.setstate(std::ios::badbit);
      return false;
    }
    text->resize(used + static_cast<size_t>(std::max<std::streamsize>(got, 0)));
    if (got < static_cast<std::streamsize>(block)) break;
    block = std::min(block * 2, size_t{1} << 24);
  }
  in.setstate(std::ios::eofbit);
  return !in.bad();
}

}  // namespace client
