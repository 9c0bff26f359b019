// Reading Lingo value text (the notation is described in value_text.h).
// Lists are read with an explicit stack instead of recursion, so that any
// nesting the printer writes reads back.
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "valuetext/double_text.h"
#include "valuetext/grouped_number.h"
#include "valuetext/value_text.h"
#include "valuetext/value_text_kinds.h"
#include "valuetext/windows1252.h"

namespace valuetext {
namespace {

// Turns one piece of value text into a host value in a single pass from left to right.
// ParseValueText runs a Parser, whose parse() loop opens lists itself and leaves everything else
// to scalar(), and place() then puts each finished value into the innermost open list. The readers
// share one cursor, pos_: each leaves it just past what it has read. Errors are thrown as
// ParseError with the column of pos_, so code that finds a mistake late first moves pos_ back to
// where the mistake begins. Values come from the ValueBuilder with one reference each, which is
// held by a Frame, a list or a local variable until parse() returns.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c); }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast to unsigned char matters: std::tolower is undefined for a negative char other than
  // EOF, which a byte from 0x80 up becomes where char is signed.
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The value of one hexadecimal digit in either case, or -1 for any other character, so callers
// test for a negative result. 'b' gives 98 - 97 + 10 = 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number as written: an integer unless it has a '.' or an exponent.
struct Number {
  bool isFloat;
  int64_t integer;  // when !isFloat, within 64 bits
  double real;
};

// Reads one text and is then done with: parse() starts from the cursor's initial place and does
// not reset it. The text is held as a view, so its bytes must outlive the parser.
class Parser {
 public:
  Parser(ValueBuilder& builder, std::string_view text, ZeroBytes zeroBytes, size_t maxLists)
      : builder_(builder), text_(text), zeroBytes_(zeroBytes), maxLists_(maxLists) {}

  // Runs while a ParseError unwinds as well as after success, when frames_ is already empty. Items
  // already appended belong to their container, so only the container and a key still waiting for
  // its value are released here.
  ~Parser() {
    // Whatever is still held here belongs to a text that failed.
    for (Frame& frame : frames_) {
      if (frame.made) release(frame.container);
      if (frame.haveKey) release(frame.key);
    }
  }

  // Each turn of the outer loop either opens a list and goes round again, or completes one value
  // and offers it to the lists around it. For "[[1], 2]" the 1 closes the inner list, that list
  // becomes the outer one's first entry, and the 2 then closes the outer list, which is the
  // result.
  HostValue parse() {
    HostValue done{};
    bool finished = false;
    while (!finished) {
      skipSpace();
      HostValue value;
      if (peek() == '[') {
        // Checked before the list is known to be empty or not, so an empty list counts as a level
        // too. With maxLists 1, "[]" is read, while "[[]]" is refused at the second '[', when one
        // frame is already open.
        if (frames_.size() >= maxLists_) tooDeep();
        const size_t open = pos_++;
        skipSpace();
        if (peek() == ']') {
          ++pos_;
          value = builder_.List(false);
        } else if (peek() == ':') {
          ++pos_;
          skipSpace();
          expect(']', "expected ']' after '[:'");
          value = builder_.List(true);
        } else {
          // No container is made yet: whether this is a list or a property list shows only after
          // its first value, so place() makes it then.
          frames_.push_back(Frame{open});
          continue;  // the first entry comes next
        }
      } else {
        value = scalar();
      }
      // Hand the value to the list it belongs to; a closing ']' hands the
      // finished list on to its own list in turn.
      for (;;) {
        if (frames_.empty()) {
          done = value;
          finished = true;
          break;
        }
        if (!place(value)) break;  // another entry or an entry's value follows
        // The container's reference moves from the frame to value. The frame must go before the
        // next place(), which works on frames_.back() and would otherwise put the list into
        // itself.
        value = frames_.back().container;
        frames_.pop_back();
      }
    }
    skipSpace();
    if (pos_ < text_.size()) {
      // No frame holds the finished value any more, so the destructor would not release it; it has
      // to be given back before fail() throws.
      release(done);
      fail("unexpected text after the value");
    }
    return done;
  }

 private:
  // A list whose ']' has not been read. container holds a reference only while made is true, and
  // key only while haveKey is true; the destructor relies on both flags.
  struct Frame {
    size_t open;  // where the '[' stands
    bool made = false;
    bool properties = false;
    HostValue container{};
    bool haveKey = false;
    HostValue key{};
  };

  // Puts value into the innermost list; true when that list was closed.
  bool place(const HostValue& value) {
    Frame& frame = frames_.back();
    skipSpace();
    if (!frame.made) {
      // The character after the first value settles the kind of the whole list. Later entries must
      // agree with it: "[1, #a: 2]" and "[#a: 1, 2]" both fail.
      frame.properties = peek() == ':';
      frame.container = builder_.List(frame.properties);
      frame.made = true;
    }
    if (frame.properties) {
      if (!frame.haveKey) {
        frame.key = value;
        // Set before expect() can throw, so that the destructor releases the key when the ':' is
        // missing.
        frame.haveKey = true;
        expect(':', "expected ':' after a property");
        return false;
      }
      // Append takes over the key's reference, so the frame gives up its claim first; with the
      // flag still set, a later error would release the key a second time.
      frame.haveKey = false;
      builder_.Append(frame.container, frame.key);
      builder_.Append(frame.container, value);
    } else {
      builder_.Append(frame.container, value);
      if (peek() == ':')
        fail("a list entry has no property; a property list needs one for every entry");
    }
    skipSpace();
    // After a comma the main loop wants a value, so "[1, ]" fails in scalar() with "expected a
    // value before ']'".
    if (peek() == ',') {
      ++pos_;
      return false;
    }
    if (peek() == ']') {
      ++pos_;
      return true;
    }
    if (pos_ >= text_.size()) {
      // Reports the column of the '[' that was left open, which tells the reader more than the end
      // of the text would.
      pos_ = frame.open;
      fail("'[' is not closed");
    }
    fail(frame.properties ? "expected ',' or ']' after a property's value"
                          : "expected ',' or ']' after a list entry");
  }

  // Chooses the reader by the first character. Brackets never get here as the start of a list,
  // since parse() handles '[' itself.
  HostValue scalar() {
    const char c = peek();
    if (c == '"') return makeString(stringLiteral());
    if (c == '#') return symbolWord();
    // A '-' before a letter can only begin -inf here. "-nan" is refused, because the sign of a NaN
    // is written in its 64 bits.
    if (c == '-' && pos_ + 1 < text_.size() && IsWordStart(text_[pos_ + 1])) {
      const size_t start = pos_++;
      if (!SameWord(word(), "inf")) {
        pos_ = start;
        fail("expected a number after '-'");
      }
      return makeFloat(-std::numeric_limits<double>::infinity());
    }
    if (c == '-' || IsDigit(c)) {
      const Number n = number();
      if (n.isFloat) return makeFloat(n.real);
      return builder_.Integer(checkedInteger(n, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max(),
                                             "integer out of range (32 bits)"));
    }
    if (IsWordStart(c)) return wordValue();
    // peek() gives a zero character at the end of the text, so the end is told apart by position,
    // before the errors that name a character.
    if (pos_ >= text_.size()) fail("expected a value");
    if (c == ']' || c == ',' || c == ':' || c == ')') {
      fail(std::string("expected a value before '") + c + "'");
    }
    failAtCharacter("expected a value, not ");
  }

  // Reads VOID, inf and nan first, since these stand without parentheses, then the words that take
  // arguments. start is kept so that an unknown word, or a handle that could not be made, is
  // reported at the word itself.
  HostValue wordValue() {
    const size_t start = pos_;
    const std::string_view w = word();
    // The one value that is not made by the builder. It is still passed to Append and Release like
    // the others, so a builder has to accept it there; "VOID 1" releases it.
    if (SameWord(w, "VOID")) return kVoidValue;
    if (SameWord(w, "inf")) return makeFloat(std::numeric_limits<double>::infinity());
    if (SameWord(w, "nan")) {
      double nan;
      nanBits(&nan);
      return makeFloat(nan);
    }
    // The words that take arguments: the kinds of the format's table, read
    // by their payload's shape, and opaque(CODE) for the others.
    const TextKind* kind = kindNamed(w);
    const bool opaque = SameWord(w, kOpaqueWord);
    if (kind == nullptr && !opaque) {
      pos_ = start;
      fail("unknown word '" + std::string(w) + "'");
    }
    skipSpace();
    if (peek() != '(') fail("expected '(' after " + std::string(w));
    ++pos_;
    if (opaque) return opaqueArguments();
    const format::RecordKind shape = format::KindOf(kind->code);
    switch (shape.payload) {
      case format::Payload::kSymbolIndex: {
        skipSpace();
        if (peek() != '"') fail("expected a string for the symbol's name");
        const std::string name = stringLiteral();
        close();
        return builder_.Symbol(name);
      }
      case format::Payload::kWords: {
        // Room for the widest kind, rect with its four numbers. The loop goes by shape.words
        // alone, so a kind with more words in the format's table would need a larger array here.
        int32_t words[4];
        for (uint32_t i = 0; i < shape.words; ++i) {
          if (i > 0) comma();
          // The builder takes signed words, so an unsigned one is passed on with the same bits:
          // 4294967295 goes in as -1.
          words[i] = kind->unsignedWords
                         ? static_cast<int32_t>(static_cast<uint32_t>(
                               integerArgument(0, std::numeric_limits<uint32_t>::max(),
                                               "out of range (32 bits, unsigned)")))
                         : int32Argument();
        }
        close();
        return builder_.Words(kind->code, words, shape.words);
      }
      case format::Payload::kInt16: {
        // The range follows from the stored size: a fixedSize of 2 gives 16 bits, and so -32768 to
        // 32767.
        const int bits = static_cast<int>(8 * shape.fixedSize);
        const int64_t n =
            integerArgument(-(int64_t{1} << (bits - 1)), (int64_t{1} << (bits - 1)) - 1,
                            "out of range (" + std::to_string(bits) + " bits)");
        close();
        const int32_t word = static_cast<int32_t>(n);
        return builder_.Words(kind->code, &word, 1);
      }
      case format::Payload::kHostBytes4: {
        const size_t at = pos_;
        const std::string bytes = byteArgument();
        if (bytes.size() != shape.fixedSize) {
          // byteArgument() has moved past the closing quote. Going back and skipping the spaces
          // again puts the column on the x of the bytes.
          pos_ = at;
          skipSpace();
          fail(std::string(kind->word) + " takes exactly " + std::to_string(shape.fixedSize) +
               " bytes");
        }
        close();
        int32_t word;
        static_assert(sizeof word == format::kHostBytesSize);
        // Copied as bytes, not computed as a number, so the word keeps the order in which they are
        // written. On a little-endian machine x"01000000" becomes the word 1.
        std::memcpy(&word, bytes.data(), sizeof word);
        return builder_.Words(kind->code, &word, 1);
      }
      case format::Payload::kHandleBytes: {
        const std::string bytes = byteArgument();
        close();
        HostValue v;
        if (!builder_.HandleBytes(kind->code, bytes, &v)) {
          pos_ = start;
          fail("no memory for the value's handle");
        }
        return v;
      }
      case format::Payload::kDouble: {
        double d;
        realArgument(&d);
        close();
        return builder_.Real(kind->code, d);
      }
      default:  // kindNamed() gives only the kinds above
        pos_ = start;
        fail("unknown word");
    }
  }

  // A kind written word(...): VOID, a bare word, is read before.
  static const TextKind* kindNamed(std::string_view w) {
    // The test for nullptr has to come before SameWord, since a string_view cannot be made from a
    // null pointer.
    for (const TextKind& kind : kTextKinds) {
      if (kind.word != nullptr && format::KindOf(kind.code).payload != format::Payload::kNone &&
          SameWord(w, kind.word)) {
        return &kind;
      }
    }
    return nullptr;
  }

  HostValue opaqueArguments() {
    skipSpace();
    const size_t at = pos_;
    const int64_t code = integerArgument(0, std::numeric_limits<uint32_t>::max(),
                                         "out of range (32 bits, unsigned)");
    if (format::IsStorable(static_cast<uint32_t>(code))) {
      pos_ = at;
      fail("opaque takes a type code of 4, 13, 14, 15 or above 20");
    }
    close();
    // Null words with a count of 0 tell the builder that the value holds nothing but its type
    // code.
    return builder_.Words(static_cast<ValueType>(code), nullptr, 0);
  }

  void comma() {
    skipSpace();
    expect(',', "expected ','");
  }

  void close() {
    skipSpace();
    expect(')', "expected ')'");
  }

  // Both bounds are inclusive. `range` completes a message that begins with "integer ", and a
  // float such as 1.0 is refused even when its value is whole.
  int64_t integerArgument(int64_t lowest, int64_t highest, const std::string& range) {
    skipSpace();
    if (!(peek() == '-' || IsDigit(peek()))) fail("expected an integer");
    const Number n = number();
    if (n.isFloat) {
      // number() has already moved past the digits, so the cursor returns to the first of them for
      // the error.
      pos_ = numberStart_;
      fail("expected an integer, not a float");
    }
    return checkedInteger(n, lowest, highest, "integer " + range);
  }

  // After the word nan: the quiet NaN, or nan(0xHHHHHHHHHHHHHHHH) with
  // every bit of another NaN, its sign and payload. Given back through a
  // pointer: a double returned on 32-bit x86 passes the x87 unit, which
  // quiets a signalling NaN.
  void nanBits(double* out) {
    // The '(' must follow at once, and no spaces are taken inside the parentheses either.
    if (peek() != '(') {
      *out = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    const size_t at = pos_;
    ++pos_;
    uint64_t bits = 0;
    size_t digits = 0;
    if (pos_ + 1 < text_.size() && text_[pos_] == '0' &&
        (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
      pos_ += 2;
      // Stops after 16 digits, so a seventeenth is left standing where ')' is expected and the
      // check below refuses it.
      for (int d = 0; pos_ < text_.size() && (d = HexDigit(text_[pos_])) >= 0 && digits < 16;
           ++pos_, ++digits) {
        bits = (bits << 4) | static_cast<uint64_t>(d);
      }
    }
    // A double is a NaN when its exponent bits are all ones and its fraction is not zero.
    // 0x7ff0000000000001 passes; 0x7ff0000000000000 is infinity and is refused, as that is written
    // inf.
    constexpr uint64_t kExponent = 0x7FF0000000000000ull, kFraction = 0x000FFFFFFFFFFFFFull;
    if (digits != 16 || peek() != ')' || (bits & kExponent) != kExponent ||
        (bits & kFraction) == 0) {
      pos_ = at;
      fail(
          "nan(0x...) takes the 16 hexadecimal digits of a NaN's bits, as nan(0x7ff0000000000001)");
    }
    ++pos_;
    std::memcpy(out, &bits, sizeof bits);
  }

  int32_t int32Argument() {
    return static_cast<int32_t>(integerArgument(std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max(),
                                                "out of range (32 bits)"));
  }

  // Through a pointer, as nanBits.
  void realArgument(double* out) {
    skipSpace();
    if (IsWordStart(peek()) ||
        (peek() == '-' && pos_ + 1 < text_.size() && IsWordStart(text_[pos_ + 1]))) {
      const size_t at = pos_;
      const bool negative = peek() == '-';
      if (negative) ++pos_;
      const std::string_view w = word();
      if (SameWord(w, "inf")) {
        *out = negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
        return;
      }
      if (!negative && SameWord(w, "nan")) return nanBits(out);
      pos_ = at;
      fail("expected a number");
    }
    if (!(peek() == '-' || IsDigit(peek()))) fail("expected a number");
    const Number n = number();
    *out = n.isFloat ? n.real : static_cast<double>(n.integer);
  }

  // Reads x"..." with two digits to a byte, so "0a" gives 0 * 16 + 10 = 10. x"" gives no bytes,
  // and spaces between the digits are refused.
  std::string byteArgument() {
    skipSpace();
    if (!(peek() == 'x' || peek() == 'X') || pos_ + 1 >= text_.size() || text_[pos_ + 1] != '"') {
      fail("expected bytes written x\"0a0b...\"");
    }
    pos_ += 2;
    std::string bytes;
    for (;;) {
      if (pos_ >= text_.size()) fail("bytes not closed with '\"'");
      if (text_[pos_] == '"') break;
      const int high = HexDigit(text_[pos_]);
      if (high < 0) failAtCharacter("expected a hexadecimal digit, not ");
      ++pos_;
      if (pos_ >= text_.size() || text_[pos_] == '"') fail("odd number of hexadecimal digits");
      const int low = HexDigit(text_[pos_]);
      if (low < 0) failAtCharacter("expected a hexadecimal digit, not ");
      ++pos_;
      bytes += static_cast<char>(high * 16 + low);
    }
    ++pos_;
    return bytes;
  }

  HostValue symbolWord() {
    ++pos_;
    if (!IsWordStart(peek())) fail("expected a name after '#' (or write symbol(\"...\"))");
    const std::string_view name = word();
    // "#café" would otherwise end at the 'é' and fail as text after the value.
    if (static_cast<uint8_t>(peek()) >= 0x80) {
      failAtCharacter(
          "write symbol(\"...\") for a name with characters other than ASCII letters, digits "
          "and '_', such as ");
    }
    return builder_.Symbol(name);
  }

  // May return an empty view, so callers check IsWordStart first. The view points into the text
  // and is valid only as long as the text is.
  std::string_view word() {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Finds the extent of the number by the notation's own rules first and converts it afterwards,
  // so ".5" and "1." are refused although a converter might take them.
  Number number() {
    const size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (!IsDigit(peek())) fail("expected a digit");
    while (IsDigit(peek())) ++pos_;
    bool isFloat = false;
    if (peek() == '.') {
      isFloat = true;
      ++pos_;
      if (!IsDigit(peek())) fail("expected a digit after '.'");
      while (IsDigit(peek())) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      isFloat = true;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!IsDigit(peek())) fail("expected a digit in the exponent");
      while (IsDigit(peek())) ++pos_;
    }
    // Without this, "12abc" or "1.2.3" would end early and be reported as stray text after a
    // value.
    if (IsWordChar(peek()) || peek() == '.') fail("malformed number");
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    Number n{isFloat, 0, 0};
    if (isFloat) {
      const auto r = DoubleFromText(first, last, n.real);
      // DoubleFromText reports a number too large for a double and a nonzero one too near zero
      // alike, so 1e400 and 1e-400 both fail here.
      if (r.ec != std::errc() || r.ptr != last) {
        pos_ = start;
        fail("float out of range");
      }
    } else {
      const auto r = std::from_chars(first, last, n.integer);
      if (r.ec != std::errc() || r.ptr != last) {
        // Beyond 64 bits: out of every range the notation has.
        n.integer = first[0] == '-' ? std::numeric_limits<int64_t>::min()
                                    : std::numeric_limits<int64_t>::max();
      }
    }
    // Kept for integerArgument() and checkedInteger(), which judge the number after pos_ has
    // passed it. It describes the latest number only, so they must run before another is read.
    numberStart_ = start;
    return n;
  }

  int64_t checkedInteger(const Number& n, int64_t lowest, int64_t highest,
                         const std::string& message) {
    if (n.integer < lowest || n.integer > highest) {
      pos_ = numberStart_;
      fail(message);
    }
    return n.integer;
  }

  // A quoted text, as Windows-1252 bytes.
  std::string stringLiteral() {
    const size_t open = pos_++;
    std::string bytes;
    for (;;) {
      if (pos_ >= text_.size()) {
        // The column of the opening quote, since the end of the text would not show which string
        // was left open.
        pos_ = open;
        fail("string not closed with '\"'");
      }
      // ASCII but the quote, the backslash and the zero byte is its own
      // Windows-1252 byte: found by a scan and copied as one run.
      const size_t run = pos_;
      while (pos_ < text_.size()) {
        const auto byte = static_cast<uint8_t>(text_[pos_]);
        if (byte >= 0x80 || byte == '"' || byte == '\\' || byte == 0) break;
        ++pos_;
      }
      bytes.append(text_.data() + run, pos_ - run);
      // Back to the top of the loop, where the end of the text is reported as an unclosed string.
      if (pos_ >= text_.size()) continue;
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return bytes;
      }
      // Decoding and escape() both move pos_, so the start of the character is kept for the errors
      // below.
      const size_t at = pos_;
      if (c == '\\') {
        bytes += escape();
      } else {
        char32_t ch;
        if (!DecodeUtf8(text_, pos_, ch)) fail("text is not UTF-8");
        const int b = UnicodeToWindows1252(ch);
        if (b < 0) {
          pos_ = at;
          fail("character " + DescribeCharacter(ch) + " has no Windows-1252 byte");
        }
        bytes += static_cast<char>(b);
      }
      // Seen for a zero written as \x00 and for one standing raw in the text, because the scan
      // above stops at a raw zero instead of copying it.
      if (bytes.back() == '\0' && zeroBytes_ == ZeroBytes::kRefused) {
        pos_ = at;
        fail("a zero byte would end the text here: Lingo texts stop at their first zero byte");
      }
    }
  }

  // Starts on the backslash and returns one Windows-1252 byte, leaving pos_ after the escape. \x41
  // gives 4 * 16 + 1 = 65, the letter A; the byte is taken as it is, with no UTF-8 decoding.
  char escape() {
    const size_t at = pos_++;
    const char c = peek();
    ++pos_;
    switch (c) {
      case '"':
        return '"';
      case '\\':
        return '\\';
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case 't':
        return '\t';
      case 'x': {
        const int high = pos_ < text_.size() ? HexDigit(text_[pos_]) : -1;
        const int low = pos_ + 1 < text_.size() ? HexDigit(text_[pos_ + 1]) : -1;
        if (high < 0 || low < 0) {
          pos_ = at;
          fail("\\x takes two hexadecimal digits");
        }
        pos_ += 2;
        return static_cast<char>(high * 16 + low);
      }
    }
    // A backslash at the very end also comes here, with pos_ beyond the text, so pos_ is set back
    // before either error is raised.
    pos_ = at;
    if (at + 1 >= text_.size()) fail("string not closed with '\"'");
    fail(std::string("unknown escape '\\") + c + "' (known: \\\" \\\\ \\n \\r \\t \\xHH)");
  }

  HostValue makeString(std::string bytes) { return builder_.String(std::move(bytes)); }

  HostValue makeFloat(double number) { return builder_.Real(kTypeFloat, number); }

  void release(const HostValue& value) { builder_.Release(value); }

  // The zero character returned at the end matches no digit, letter or punctuation, so most
  // callers need no bounds check. A raw zero byte looks the same, so code that must know the end
  // compares pos_ with the size.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  void expect(char c, const std::string& message) {
    if (peek() != c) fail(message);
    ++pos_;
  }

  // Columns count characters, not bytes.
  size_t column() const {
    size_t column = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. With the cursor after
      // "é", which is two bytes, the column is 2.
      if ((static_cast<uint8_t>(text_[i]) & 0xC0) != 0x80) ++column;
    }
    return column;
  }

  [[noreturn]] void fail(const std::string& message) const { throw ParseError(column(), message); }

  [[noreturn]] void tooDeep() const {
    fail("lists nested more than " + GroupedNumber(maxLists_) + " levels deep");
  }

  [[noreturn]] void failAtCharacter(const std::string& message) {
    // Decodes from a copy of the position, so that the column in the error stays on the offending
    // character.
    size_t at = pos_;
    char32_t c;
    if (!DecodeUtf8(text_, at, c)) fail("text is not UTF-8");
    fail(message + DescribeCharacter(c));
  }

  ValueBuilder& builder_;
  std::string_view text_;
  size_t pos_ = 0;
  ZeroBytes zeroBytes_;
  size_t maxLists_;
  size_t numberStart_ = 0;
  std::vector<Frame> frames_;
};

}  // namespace

HostValue ParseValueText(ValueBuilder& builder, std::string_view text, ZeroBytes zeroBytes,
                         size_t maxLists) {
  // The parser is a temporary, so an exception from parse() destroys it and releases the lists
  // still open before the caller sees the error.
  return Parser(builder, text, zeroBytes, maxLists).parse();
}

}  // namespace valuetext
