// The loop that every quoted text shares (value text's strings, JSON's):
// the bytes that stand as they are found by a scan and copied as one run,
// each other byte written by the caller's escape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace valuetext {

// `plain(byte)` says whether a byte stands as it is; `escape(out, byte)`
// appends any other.
template <typename Plain, typename Escape>
void AppendEscapedRuns(std::string& out, std::string_view bytes, Plain plain, Escape escape) {
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t run = i;
    while (i < bytes.size() && plain(static_cast<uint8_t>(bytes[i]))) ++i;
    out.append(bytes.data() + run, i - run);
    if (i == bytes.size()) break;
    escape(out, static_cast<uint8_t>(bytes[i++]));
  }
}

}  // namespace valuetext
