#include "client/forms/pretty_print.h"

#include <sstream>
#include <string>

#include "client/forms/value_walk.h"

namespace client {
namespace {

class TextWriter : public ValueVisitor {
 public:
  TextWriter(hostsim::Host& host, bool pretty, std::ostream& out)
      : host_(host), pretty_(pretty), out_(out) {}
  ~TextWriter() override { flush(); }

  // Not a list, or an empty one: [] and [:] as on one line.
  void Scalar(const HostValue& value, int) override {
    const std::string text = host_.print(value);
    if (text.size() < kSpillSize) {
      buffer_ += text;
      spill();
      return;
    }
    // A long string is written from its own text, never copied again.
    flush();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  void BeginList(ValueType, int32_t, int) override { buffer_ += pretty_ ? "[\n" : "["; }
  void BeforeEntry(int32_t index, int depth) override {
    if (index > 1) buffer_ += pretty_ ? ",\n" : ", ";
    if (pretty_) buffer_.append(2 * static_cast<size_t>(depth), ' ');
  }
  void BeforeValue(int) override { buffer_ += ": "; }
  void EndList(ValueType, int32_t, int depth) override {
    if (pretty_) {
      buffer_ += '\n';
      buffer_.append(2 * static_cast<size_t>(depth), ' ');
    }
    buffer_ += ']';
  }
  bool Going() const override { return out_.good(); }

 private:
  static constexpr size_t kSpillSize = size_t{1} << 16;

  void spill() {
    if (buffer_.size() >= kSpillSize) flush();
  }
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  hostsim::Host& host_;
  bool pretty_;
  std::ostream& out_;
  std::string buffer_;
};

}  // namespace

void WriteValueText(hostsim::Host& host, const HostValue& value, bool pretty, std::ostream& out) {
  TextWriter writer(host, pretty, out);
  WalkValue(host, value, writer);
}

std::string PrettyValueText(hostsim::Host& host, const HostValue& value) {
  std::ostringstream out;
  WriteValueText(host, value, true, out);
  return out.str();
}

}  // namespace client
