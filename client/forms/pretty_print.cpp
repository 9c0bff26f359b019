/*
 * Prints a value as text by handing a TextWriter to WalkValue, whose callbacks append brackets,
 * separators and scalars to one shared buffer bound for the stream; the pretty flag changes only
 * the white space between them.
 */
#include "client/forms/pretty_print.h"

#include <sstream>
#include <string>

#include "client/forms/buffered_writer.h"
#include "client/forms/value_walk.h"

namespace client {
namespace {

class TextWriter : public BufferedWriter {
 public:
  TextWriter(hostsim::Host& host, bool pretty, std::ostream& out)
      : BufferedWriter(pretty, out), host_(host) {}

  // Not a list, or an empty one: [] and [:] as on one line.
  void Scalar(const HostValue& value, int) override {
    const std::string text = host_.print(value);
    if (text.size() < kSpillSize) {
      buffer_ += text;
      spill();
      return;
    }
    writeUnbuffered(text);  // a long string is never copied again
  }
  void BeginList(ValueType, int32_t, int) override { buffer_ += pretty_ ? "[\n" : "["; }
  void BeforeEntry(int32_t index, int depth) override {
    // The separator goes before every entry but the first, so none trails the last; at depth 2 a
    // pretty entry starts after four spaces.
    if (index > 1) buffer_ += pretty_ ? ",\n" : ", ";
    if (pretty_) buffer_.append(2 * static_cast<size_t>(depth), ' ');
  }
  // The same in both layouts, so a value starts on the line where its property ends.
  void BeforeValue(int) override { buffer_ += ": "; }
  void EndList(ValueType, int32_t, int depth) override {
    newLine(depth);
    buffer_ += ']';
  }

 private:
  hostsim::Host& host_;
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
