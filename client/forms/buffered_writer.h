// What the printers that write as the value is walked share: the text
// gathers in a buffer that goes to the stream whenever it grows past
// 64 KiB, and at the end; the walk stops once the stream fails.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "client/forms/value_walk.h"

namespace client {

class BufferedWriter : public ValueVisitor {
 public:
  BufferedWriter(bool pretty, std::ostream& out) : pretty_(pretty), out_(out) {}
  ~BufferedWriter() override { flush(); }

  bool Going() const override { return out_.good(); }

 protected:
  static constexpr size_t kSpillSize = size_t{1} << 16;

  // Pretty, a line end and two spaces a level; nothing otherwise.
  void newLine(int level) {
    if (!pretty_) return;
    buffer_ += '\n';
    buffer_.append(2 * static_cast<size_t>(level), ' ');
  }

  void spill() {
    if (buffer_.size() >= kSpillSize) flush();
  }

  // After what is buffered, text written from where it is, never copied.
  void writeUnbuffered(std::string_view text) {
    flush();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  const bool pretty_;
  std::string buffer_;

 private:
  std::ostream& out_;
};

}  // namespace client
