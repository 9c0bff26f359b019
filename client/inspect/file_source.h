// A file's bytes for the file walker, read from the file a window at a
// time: no copy of the whole file is made.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "persist/file_walker.h"

namespace client {

class FileBytes final : public ByteSource {
 public:
  // False when the file cannot be opened or its size not found.
  bool open(const std::string& utf8Name);

  uint64_t Size() override { return size_; }
  bool Read(uint64_t offset, void* out, uint32_t count) override;

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
  // The bytes last read: the explainer reads a few at a time, in order.
  std::vector<uint8_t> window_;
  uint64_t windowStart_ = 0;
};

}  // namespace client
