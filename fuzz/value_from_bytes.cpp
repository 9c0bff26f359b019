#include "fuzz/value_from_bytes.h"

#include <cstring>
#include <string_view>

#include "persist/saved_value_format.h"
#include "valuetext/hex_text.h"
#include "valuetext/value_text.h"

namespace fuzz {
namespace {

// The format's limits, as a script meets them. Whether a value breaks one
// is for the target to find out from the value itself; the generator only
// aims at them.
constexpr uint32_t kMaxEntries = format::kMaxEntries;
constexpr uint32_t kMaxNesting = format::kMaxNesting;
constexpr uint32_t kMaxSymbols = format::kMaxSymbols;
constexpr size_t kMaxSymbolName = format::kMaxSymbolNameLength;

// Past this much text, long strings and new entries stop, so that one
// trial stays well inside the host's memory and takes milliseconds.
constexpr size_t kTextBudget = size_t{4} << 20;
// Lists deeper than this get no entries of their own; the nesting limit
// is reached by the limit case instead.
constexpr uint32_t kDeepestRandomList = 64;
// Of 256 values of the byte after a limit's kind byte, how many make a
// limit.
constexpr uint8_t kLimitOdds = 16;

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

std::string Hex(std::string_view bytes) {
  return valuetext::ByteLiteral(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class Generator {
 public:
  explicit Generator(Input& in) : in_(in) {}

  // `depth` is how many lists hold the value.
  void Value(uint32_t depth) {
    const uint8_t kind = in_.Byte();
    switch (kind % 24) {
      case 0:
        Both("VOID");
        break;
      case 1:
        Both(Int());
        break;
      case 2:
        Both(valuetext::FormatFloat(Double()));
        break;
      case 3:
      case 4:
        String();
        break;
      case 5:
      case 6:
        Symbol();
        break;
      case 7:
      case 8:
      case 9:
        List(depth, false);
        break;
      case 10:
      case 11:
        List(depth, true);
        break;
      case 12:
        Both("point(" + Int() + ", " + Int() + ")");
        break;
      case 13:
        Both("rect(" + Int() + ", " + Int() + ", " + Int() + ", " + Int() + ")");
        break;
      case 14:
        Both("media5(" + Hex(Media()) + ")");
        break;
      case 15:
        Both("media20(" + Hex(Media()) + ")");
        break;
      case 16:
        Both("pair11(" + Word() + ", " + Word() + ")");
        break;
      case 17:
        Both("short12(" + Short() + ")");
        break;
      case 18:
        Both("short16(" + Short() + ")");
        break;
      case 19:
        Both("short17(" + Short() + ")");
        break;
      case 20:
        Both("quad18(" + Hex(Bytes(4)) + ")");
        break;
      case 21:
        Both("double19(" + valuetext::FormatFloat(Double()) + ")");
        break;
      case 22:
        Opaque();
        break;
      default:
        // A limit costs a few hundred times an ordinary value: rarely.
        if (in_.Byte() < kLimitOdds) {
          Limit(depth);
        } else {
          String();
        }
        break;
    }
  }

  GeneratedValue Take() { return std::move(out_); }

 private:
  void Both(const std::string& text) {
    out_.text += text;
    out_.expected += text;
  }
  bool Room() const { return out_.text.size() < kTextBudget; }

  std::string Int() { return std::to_string(static_cast<int32_t>(in_.Word())); }
  std::string Word() { return std::to_string(in_.Word()); }
  std::string Short() { return std::to_string(static_cast<int16_t>(in_.Word() >> 16)); }
  double Double() {
    const uint64_t bits = (uint64_t{in_.Word()} << 32) | in_.Word();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::string Bytes(size_t n) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes += static_cast<char>(in_.Byte());
    return bytes;
  }
  // A handle's bytes: mostly a few, now and then several KiB.
  std::string Media() {
    const uint8_t shape = in_.Byte();
    if (shape < 8 && Room()) {
      const std::string piece = Bytes(1 + shape);
      std::string bytes;
      for (size_t times = 1 + size_t{in_.Byte()} * 32; times > 0; --times) bytes += piece;
      return bytes;
    }
    return Bytes(shape % 12);
  }
  // Windows-1252 bytes, never 0 (a script's string has none): plain
  // letters, accented ones, and control bytes.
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
    if (shape < 8 && Room()) {
      // A long text: a repeated piece, up to a few hundred KiB.
      const std::string piece = TextBytes(1 + in_.Byte() % 16);
      const size_t times = 1 + (size_t{in_.Byte()} << 8 | in_.Byte()) % 20000;
      for (size_t i = 0; i < times; ++i) bytes += piece;
    } else {
      bytes = TextBytes(shape % 24);
    }
    Both(valuetext::QuoteText(bytes));
  }
  void Symbol() {
    const uint8_t shape = in_.Byte();
    std::string name;
    if (shape < 8) {
      // At the name's limit, one short of it or one past it; plain or
      // accented (one byte a character either way).
      const size_t length = kMaxSymbolName - 1 + shape % 3;
      name.assign(length, shape < 4 ? 'n' : '\xE9');
    } else if (shape < 200) {
      // Few names in either case: Lingo's symbols ignore the case of
      // ASCII letters, so #A is #a.
      name = std::string(1, static_cast<char>((shape & 1 ? 'A' : 'a') + shape % 26));
    } else {
      name = TextBytes(1 + shape % 12);
    }
    Both(valuetext::SymbolText(name));
  }
  void Opaque() {
    static const uint32_t codes[] = {4, 13, 14, 15, 21, 99, 0xFFFFFFFFu};
    out_.text += "opaque(" + std::to_string(codes[in_.Byte() % 7]) + ")";
    out_.expected += "#unknown";
  }
  void List(uint32_t depth, bool properties) {
    const size_t n = in_.Empty() || depth >= kDeepestRandomList || !Room() ? 0 : in_.Byte() % 6;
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
    if (limits_ == 2 || !Room()) return Both("VOID");
    ++limits_;
    const uint8_t which = in_.Byte();
    const bool past = (which & 1) != 0;
    switch ((which >> 1) % 5) {
      case 0:
        return Entries(kMaxEntries + past, false);
      case 1:
        return Entries(kMaxEntries + past, true);
      // The lists around this one count too.
      case 2:
        return Nesting(kMaxNesting - depth + past, false);
      case 3:
        return Nesting(kMaxNesting - depth + past, true);
      default: {
        const uint8_t variant = in_.Byte();
        const uint32_t n = kMaxSymbols + past - variant % 4;
        return Symbols(n, (variant & 4) != 0, (variant & 8) != 0);
      }
    }
  }
  void Entries(uint32_t n, bool properties) {
    std::string text = "[";
    for (uint32_t i = 0; i < n; ++i) {
      if (i > 0) text += ", ";
      text += properties ? std::to_string(i) + ": 0" : "0";
    }
    Both(text + "]");
  }
  void Nesting(uint32_t levels, bool properties) {
    if (properties) {
      std::string text;
      for (uint32_t i = 0; i < levels; ++i) text += "[#k: ";
      text += "1";
      for (uint32_t i = 0; i < levels; ++i) text += "]";
      return Both(text);
    }
    Both(std::string(levels, '[') + "1" + std::string(levels, ']'));
  }
  // `n` distinct symbols, in lists of at most 32,768. With `opaque` a
  // value that is stored as #unknown comes first; with `caseTwins` some
  // names come again in capitals, which are the same symbols.
  void Symbols(uint32_t n, bool opaque, bool caseTwins) {
    Both("[");
    if (opaque) {
      Opaque();
      Both(", ");
    }
    std::string text = "[";
    for (uint32_t i = 0; i < n; ++i) {
      if (i > 0) text += i % 32768 == 0 ? "], [" : ", ";
      text += "#z" + std::to_string(i);
    }
    if (caseTwins) {
      for (uint32_t i = 0; i < n && i < 100; ++i) text += ", #Z" + std::to_string(i);
    }
    Both(text + "]]");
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
