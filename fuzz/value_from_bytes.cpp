#include "fuzz/value_from_bytes.h"

#include <cstring>
#include <string_view>

#include "hostsim/value_text.h"

namespace fuzz {
namespace {

// The format's limits, as a script meets them. Whether a value breaks one
// is for the target to find out from the value itself; the generator only
// aims at them.
constexpr uint32_t kMaxEntries = 65535;
constexpr uint32_t kMaxNesting = 1000;
constexpr uint32_t kMaxSymbols = 65536;
constexpr size_t kMaxSymbolName = 62;

// Reads the input front to back; once it runs out every answer is 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  bool Empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class Generator {
 public:
  explicit Generator(Input& in) : in_(in) {}

  void Value(uint32_t depth) {
    const uint8_t kind = in_.Byte();
    switch (kind % 24) {
      case 0: Both("VOID"); break;
      case 1: Both(std::to_string(static_cast<int32_t>(in_.Word()))); break;
      case 2: Float(); break;
      case 3: case 4: String(); break;
      case 5: case 6: Symbol(); break;
      case 7: case 8: case 9: List(depth, false); break;
      case 10: case 11: List(depth, true); break;
      case 12:
        Both("point(" + Int() + ", " + Int() + ")");
        break;
      case 13:
        Both("rect(" + Int() + ", " + Int() + ", " + Int() + ", " + Int() + ")");
        break;
      case 14: Both("media5(" + HexBytes() + ")"); break;
      case 15: Both("media20(" + HexBytes() + ")"); break;
      case 16: Both("pair11(" + std::to_string(in_.Word()) + ", " + std::to_string(in_.Word()) + ")"); break;
      case 17: Both("short12(" + Short() + ")"); break;
      case 18: Both("short16(" + Short() + ")"); break;
      case 19: Both("short17(" + Short() + ")"); break;
      case 20: Both("quad18(" + HexWord() + ")"); break;
      case 21: Both("double19(" + hostsim::formatFloat(Double()) + ")"); break;
      case 22: Opaque(); break;
      default: Limit(depth); break;
    }
  }

  GeneratedValue Take() { return std::move(out_); }

 private:
  void Both(const std::string& text) {
    out_.text += text;
    out_.expected += text;
  }
  std::string Int() { return std::to_string(static_cast<int32_t>(in_.Word())); }
  std::string Short() { return std::to_string(static_cast<int16_t>(in_.Word() >> 16)); }
  double Double() {
    const uint64_t bits = (uint64_t{in_.Word()} << 32) | in_.Word();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  void Float() { Both(hostsim::formatFloat(Double())); }
  std::string HexWord() {
    static const char* digits = "0123456789abcdef";
    std::string hex = "x\"";
    for (int i = 0; i < 4; ++i) {
      const uint8_t b = in_.Byte();
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    return hex + "\"";
  }
  std::string HexBytes() {
    static const char* digits = "0123456789abcdef";
    const size_t n = in_.Byte() % 8;
    std::string hex = "x\"";
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = in_.Byte();
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    return hex + "\"";
  }
  // Windows-1252 bytes, never 0 (a script's string has none): plain
  // letters, accented ones, and now and then a long run.
  std::string TextBytes(size_t n) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = in_.Byte();
      bytes += static_cast<char>(b == 0 ? 'a' : b);
    }
    return bytes;
  }
  void String() {
    const uint8_t shape = in_.Byte();
    std::string bytes;
    if (shape < 8) {
      // A long text: a repeated piece, up to a few hundred KiB.
      const std::string piece = TextBytes(1 + in_.Byte() % 16);
      const size_t times = 1 + (size_t{in_.Byte()} << 8 | in_.Byte()) % 20000;
      for (size_t i = 0; i < times; ++i) bytes += piece;
    } else {
      bytes = TextBytes(shape % 24);
    }
    Both(hostsim::quoteText(bytes));
  }
  void NameSymbol(const std::string& name) { Both(hostsim::symbolText(name)); }
  void Symbol() {
    const uint8_t shape = in_.Byte();
    if (shape < 4) {
      // At the name's limit, or one past it.
      NameSymbol(std::string(kMaxSymbolName + (shape & 1), 'n'));
      return;
    }
    NameSymbol(shape < 200 ? std::string(1, static_cast<char>('a' + shape % 26))
                           : TextBytes(1 + shape % 12));
  }
  void Opaque() {
    static const uint32_t codes[] = {4, 13, 14, 15, 21, 99, 0xFFFFFFFFu};
    out_.text += "opaque(" + std::to_string(codes[in_.Byte() % 7]) + ")";
    out_.expected += "#unknown";
  }
  void List(uint32_t depth, bool properties) {
    const size_t n = in_.Empty() || depth > 64 ? 0 : in_.Byte() % 6;
    Both("[");
    if (n == 0 && properties) Both(":");
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) Both(", ");
      if (properties) {
        Value(depth + 1);
        Both(": ");
      }
      Value(depth + 1);
    }
    Both("]");
  }
  // Each limit of the format, at it or one past it; two at most in one
  // value, so that a trial stays short.
  void Limit(uint32_t depth) {
    if (limits_ == 2) return Both("VOID");
    ++limits_;
    const uint8_t which = in_.Byte();
    const bool past = (which & 1) != 0;
    switch ((which >> 1) % 3) {
      case 0: {  // entries of one list
        const uint32_t n = kMaxEntries + (past ? 1 : 0);
        Both("[");
        for (uint32_t i = 0; i < n; ++i) Both(i ? ", 0" : "0");
        Both("]");
        break;
      }
      case 1: {  // nesting, counting the lists around this one
        const uint32_t levels = kMaxNesting - depth + (past ? 1 : 0);
        Both(std::string(levels, '[') + "1" + std::string(levels, ']'));
        break;
      }
      default: {  // distinct symbols, in lists of at most 65,535
        const uint32_t n = kMaxSymbols + (past ? 1 : 0) - (which >> 3) % 4;
        Both("[[");
        for (uint32_t i = 0; i < n; ++i) {
          if (i > 0) Both(i % 32768 == 0 ? "], [" : ", ");
          Both("#z" + std::to_string(i));
        }
        Both("]]");
        break;
      }
    }
  }

  Input& in_;
  GeneratedValue out_;
  int limits_ = 0;
};

}  // namespace

GeneratedValue ValueFromBytes(const uint8_t* data, size_t size) {
  Input in(data, size);
  Generator generator(in);
  generator.Value(0);
  return generator.Take();
}

}  // namespace fuzz
