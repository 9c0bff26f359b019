/*
 * Writes Lingo values as JSON text and makes values from such text. Writing is one walk: WalkValue
 * calls a JsonWriter, which gathers text in a buffer and passes it to the stream in large pieces.
 * Reading has two stages: DocumentReader builds a JSON document from the parser's events, and
 * FromJson then makes host values from that document, which must stay alive meanwhile. Both
 * directions use kJsonKinds to tell which kinds have a form of their own and which are written as
 * a type code with bytes.
 */
#include "client/forms/json_value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <vector>

#include "client/forms/value_access.h"
#include "client/forms/value_walk.h"
#include "persist/byte_order.h"
#include "persist/saved_value_format.h"
#include "valuetext/double_text.h"
#include "valuetext/grouped_number.h"
#include "valuetext/hex_text.h"
#include "valuetext/windows1252.h"

namespace client {
namespace {

using nlohmann::json;

// The kinds that JSON writes in a form of their own; every other kind the
// file stores is {"type": CODE, "bytes": HEX}.
struct JsonKind {
  ValueType code;
  const char* key;  // of the one-member object, or nullptr for a plain JSON value
};

constexpr JsonKind kJsonKinds[] = {
    {format::kVoid, nullptr},   {format::kInteger, nullptr}, {format::kSymbol, "symbol"},
    {format::kString, nullptr}, {format::kFloat, nullptr},   {format::kList, nullptr},
    {format::kPoint, "point"},  {format::kRect, "rect"},     {format::kPropList, "proplist"},
};

// A null result sends the writer to the form with type and bytes, and it is what the reader
// demands before it accepts that form.
constexpr const JsonKind* JsonKindOf(ValueType code) {
  for (const JsonKind& kind : kJsonKinds) {
    if (kind.code == code) return &kind;
  }
  return nullptr;
}

// Lists nested one level past the file's limit still reach the module,
// which refuses them naming the limit; nothing deeper is built.
constexpr uint32_t kMaxJsonLists = format::kMaxNesting + 1;

std::string HexOf(const uint8_t* bytes, size_t size) { return valuetext::HexText(bytes, size); }

// Takes digits of either case, two to a byte: "0aFF" gives 10 and 255. An odd length or any other
// character fails, perhaps with some bytes already stored. Empty text succeeds with no bytes,
// which a handle of size zero needs.
bool BytesOfHex(const std::string& hex, std::vector<uint8_t>* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned byte = 0;
    for (size_t k = i; k < i + 2; ++k) {
      const char c = hex[k];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      byte = byte * 16 + static_cast<unsigned>(digit);
    }
    bytes->push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

// JSON has no number for infinity or NaN, so these become objects. A NaN also carries its 64 bits,
// high byte first, because many bit patterns are NaN and the word alone would lose which one it
// was.
json FloatJson(double number) {
  if (std::isfinite(number)) return number;
  if (std::isinf(number)) return {{"float", number > 0 ? "inf" : "-inf"}};
  uint8_t b[8];
  StoreBe64(b, DoubleBits(number));
  return {{"float", "nan"}, {"bits", HexOf(b, 8)}};
}

// The payload of a kind without a JSON form of its own, as the file
// stores it.
std::vector<uint8_t> PayloadBytes(hostsim::Host& host, const HostValue& value,
                                  const format::RecordKind& kind) {
  // The buffer starts at the kind's fixed size, filled with zeros, and the cases below write into
  // it. Handle kinds have no such size and replace it with the length of their block.
  std::vector<uint8_t> bytes(kind.fixedSize);
  switch (kind.payload) {
    case format::Payload::kHandleBytes: {
      HostHandle handle = nullptr;
      const bool lent = kind.code == format::kHandle20;
      if (lent) {
        host.mediaValues()->GetType20Handle(&value, &handle);
      } else {
        host.mediaValues()->GetType5Handle(&value, &handle);
      }
      bytes.clear();
      // A value without a handle is written with empty bytes; there is nothing to lock or free.
      if (handle == nullptr) break;
      const uint32_t size = host.memory()->HandleSize(handle);
      const auto* block = static_cast<const uint8_t*>(host.memory()->LockHandle(handle));
      if (block != nullptr) bytes.assign(block, block + size);
      host.memory()->UnlockHandle(handle);
      // Type 5 hands out a copy of its own; type 20 lends its handle.
      if (!lent) host.memory()->FreeHandle(handle);
      break;
    }
    case format::Payload::kWords: {  // type 11: the only such kind without a form of its own
      HostWordPair pair{};
      host.miscValues()->GetType11Record(&value, &pair);
      // Word 0 fills bytes 0 to 3 and word 1 bytes 4 to 7, the same places from which fromPayload
      // loads them.
      for (uint32_t i = 0; i < kind.words && i < 2; ++i) StoreBe32(&bytes[4 * i], pair.w[i]);
      break;
    }
    case format::Payload::kInt16: {
      int16_t number = 0;
      if (kind.code == format::kShort12) host.miscValues()->GetType12Value(&value, &number);
      if (kind.code == format::kShort16) host.miscValues()->GetType16Value(&value, &number);
      if (kind.code == format::kShort17) host.miscValues()->GetType17Value(&value, &number);
      // The cast keeps the bit pattern of a negative number: -2 is stored as the bytes ff fe, and
      // fromPayload turns them back into -2.
      StoreBe16(bytes.data(), static_cast<uint16_t>(number));
      break;
    }
    case format::Payload::kHostBytes4: {
      HostQuad quad{};
      host.longValues()->GetType18Value(&value, &quad);
      std::memcpy(bytes.data(), quad.bytes, kind.fixedSize);
      break;
    }
    case format::Payload::kDouble: {  // type 19
      double number = 0;
      host.doubleValues()->GetType19Value(&value, &number);
      StoreBe64(bytes.data(), DoubleBits(number));
      break;
    }
    default:
      break;
  }
  return bytes;
}

// A value that is not a list, or an empty list.
json ScalarJson(hostsim::Host& host, const HostValue& value) {
  const ValueType type = TypeOf(host, value);
  const format::RecordKind kind = format::KindOf(type);
  // Must come before the lookup of a form: a kind that cannot be stored has no payload to read, so
  // its code is written alone, which typed accepts without bytes.
  if (kind.payload == format::Payload::kUnstorable) return {{"type", type}};
  const JsonKind* form = JsonKindOf(type);
  if (form == nullptr) {
    const std::vector<uint8_t> bytes = PayloadBytes(host, value, kind);
    return {{"type", type}, {"bytes", HexOf(bytes.data(), bytes.size())}};
  }
  switch (kind.payload) {
    case format::Payload::kNone:
      return nullptr;
    case format::Payload::kInt32:
      return static_cast<int32_t>(value.payload);  // the host keeps integers in the payload
    case format::Payload::kDouble: {
      double number = 0;
      host.values()->ValueToFloat(&value, &number);
      return FloatJson(number);
    }
    case format::Payload::kText:
      return valuetext::Windows1252ToUtf8(host.stringOf(value).value_or(""));
    case format::Payload::kSymbolIndex:
      return {{form->key, valuetext::Windows1252ToUtf8(SymbolName(host, SymbolOf(value)))}};
    case format::Payload::kWords: {
      json words = json::array();
      // Two words are a point; the other kind of words that gets this far is a rect, with four.
      if (kind.words == 2) {
        HostPoint point{};
        host.values()->ValueToPoint(&value, &point);
        for (int32_t v : point.v) words.push_back(v);
      } else {
        HostRect rect{};
        host.values()->ValueToRect(&value, &rect);
        for (int32_t v : rect.v) words.push_back(v);
      }
      return {{form->key, std::move(words)}};
    }
    case format::Payload::kPropList:
      return {{form->key, json::array()}};
    default:  // an empty list
      return json::array();
  }
}

// Prints as the value is walked. Each list's JSON nesting level decides
// its indentation: a property list is three levels, {"proplist": [[...]]}.
class JsonWriter : public ValueVisitor {
 public:
  JsonWriter(hostsim::Host& host, bool pretty, std::ostream& out)
      : host_(host), pretty_(pretty), out_(out) {}
  // Writes what is still in the buffer. The text is complete only once the writer is gone, since
  // spill leaves anything shorter than its threshold behind.
  ~JsonWriter() override { flush(); }

  // Writes no line break in front of the value, as BeforeEntry and BeforeValue have placed it
  // already. In the pretty form a value such as a symbol object has several lines of its own, and
  // each line end in it is replaced by one with the indentation of the current level.
  void Scalar(const HostValue& value, int) override {
    const std::string text = ScalarJson(host_, value).dump(pretty_ ? 2 : -1);
    if (!pretty_) {
      buffer_ += text;
    } else {
      const std::string indent = newLine(childLevel());
      for (char c : text) {  // a JSON text holds a line end only between its parts
        if (c == '\n') {
          buffer_ += indent;
        } else {
          buffer_ += c;
        }
      }
    }
    spill();
  }

  void BeginList(ValueType type, int32_t, int) override {
    const int level = childLevel();
    if (type == kTypePropList) {
      buffer_ += pretty_ ? "{" + newLine(level + 1) + "\"proplist\": [" : "{\"proplist\":[";
    } else {
      buffer_ += '[';
    }
    // Pushed after level was worked out, because childLevel reads the innermost list and would
    // otherwise see this one.
    lists_.push_back({type, level});
  }

  // Each entry of a property list is an array of two. From the second entry on, the array of the
  // entry before is closed here first: for "a": 1 and "b": 2 the compact text grows from [["a",1
  // to [["a",1],["b",2, and EndList adds the last brackets.
  void BeforeEntry(int32_t index, int) override {
    const List& list = lists_.back();
    if (list.type != kTypePropList) {
      if (index > 1) buffer_ += ',';
      buffer_ += newLine(list.level + 1);
      return;
    }
    if (index > 1) buffer_ += newLine(list.level + 2) + "],";
    buffer_ += newLine(list.level + 2) + "[" + newLine(list.level + 3);
  }

  void BeforeValue(int) override { buffer_ += "," + newLine(lists_.back().level + 3); }

  // For a property list this closes the last pair, the array of pairs and the object, so it relies
  // on at least one entry having been written. Empty lists come through Scalar and have their own
  // text.
  void EndList(ValueType type, int32_t, int) override {
    const int level = lists_.back().level;
    if (type == kTypePropList) {
      buffer_ += newLine(level + 2) + "]" + newLine(level + 1) + "]" + newLine(level) + "}";
    } else {
      buffer_ += newLine(level) + "]";
    }
    lists_.pop_back();
    spill();
  }

  // The stream is written in flush alone, so a failed stream shows here after the next flush and
  // not at the value that filled the buffer.
  bool Going() const override { return out_.good(); }

  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  struct List {
    ValueType type;
    int level;
  };

  // The level of the next value: inside the innermost list.
  int childLevel() const {
    if (lists_.empty()) return 0;
    // Inside a property list at level 0 the member name stands at level 1, the pairs at level 2
    // and the two halves of a pair at level 3.
    return lists_.back().level + (lists_.back().type == kTypePropList ? 3 : 1);
  }

  std::string newLine(int level) const {
    // Level 3 gives a line end and six spaces. The compact form gets an empty string, so the
    // callers can join the parts without asking which form is wanted.
    return pretty_ ? "\n" + std::string(2 * static_cast<size_t>(level), ' ') : std::string();
  }

  void spill() {
    // 65,536 bytes gather before a write, which keeps the buffer small for a large value without a
    // stream call for every part.
    if (buffer_.size() >= (size_t{1} << 16)) flush();
  }

  hostsim::Host& host_;
  bool pretty_;
  std::ostream& out_;
  std::string buffer_;
  std::vector<List> lists_;
};

// JSON text to a document, keeping the place of the value being read so
// that a number out of range and text that is not JSON name it; a number
// that no 64-bit float holds is refused as value text refuses it.
class DocumentReader {
 public:
  bool null() { return put(nullptr); }
  bool boolean(bool b) { return put(b); }
  bool number_integer(json::number_integer_t n) { return put(n); }
  bool number_unsigned(json::number_unsigned_t n) { return put(n); }
  bool number_float(json::number_float_t, const std::string& text) {
    // The parser also reports an integer too big for 64 bits as a float. Its text shows the
    // difference: 99999999999999999999 has neither a point nor an exponent and is refused as an
    // integer, while 1e3 goes on as a float.
    if (text.find_first_of(".eE") == std::string::npos) {
      return refuse("the integer " + text + " does not fit in 32 bits");
    }
    double number = 0;
    // Value text's own reader, so that both refuse the same numbers.
    const auto read = valuetext::DoubleFromText(text.data(), text.data() + text.size(), number);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) {
      return refuse("float out of range: " + text);
    }
    return put(number);
  }
  bool string(std::string& s) { return put(std::move(s)); }
  bool binary(json::binary_t&) { return refuse("binary data has no Lingo kind"); }
  bool start_object(size_t) { return open(json::object()); }
  // The key is kept for two uses: place stores the next value under it, and pointer names it when
  // that value is refused.
  bool key(std::string& k) {
    places_.back() = k;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool parse_error(size_t position, const std::string& token,
                   const nlohmann::detail::exception& failure) {
    // The library's error ids: 406 is a number no double holds.
    if (failure.id == 406) return refuse("float out of range: " + token);
    // The library counts the byte it stopped at from 1.
    offset_ = position > length_ ? length_ : position - 1;
    // A position past the length means that the parser wanted more text. For a text of 2 bytes,
    // position 3 gives offset 2, the end, and position 2 gives offset 1, since the offset counts
    // from 0.
    what_ = position > length_ ? "the JSON text ends too early"
            // JSON's grammar lets a string hold half of a UTF-16 pair, which
            // stands for no character.
            : std::string_view(failure.what()).find("surrogate") != std::string_view::npos
                ? "a string holds a lone surrogate (half of a UTF-16 pair), which is no character"
                : "this is not JSON";
    problem_ = "at byte " + std::to_string(position) + ": " + what_;
    return false;
  }

  explicit DocumentReader(size_t length) : length_(length) {}

  json& document() { return root_; }
  const std::string& problem() const { return problem_; }
  JsonProblem parts() const {
    // Text that is not JSON is placed by its byte offset, with no pointer; a refused value is
    // placed by its pointer, with no offset.
    if (offset_) return {what_, "", offset_};
    return {what_, where_, std::nullopt};
  }

 private:
  // The JSON pointer of the value about to be read.
  std::string pointer() const {
    std::string out;
    for (size_t i = 0; i < open_.size(); ++i) {
      out += '/';
      if (open_[i]->is_array()) {
        // An outer array holds the open value already.
        const size_t size = open_[i]->size();
        // The value being read is not in the innermost array yet, so that array's size is its
        // index. For [5,[6,X]] refused at X, the outer array has size 2 and gives 1, the inner has
        // size 1 and gives 1: the pointer is /1/1.
        out += std::to_string(i + 1 < open_.size() ? size - 1 : size);
        continue;
      }
      for (char c : places_[i]) {
        // A JSON pointer uses / between steps and ~ for escapes, so both are escaped inside a key:
        // a/b becomes a~1b.
        out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
      }
    }
    return out.empty() ? "the top" : out;
  }

  bool refuse(const std::string& what) {
    where_ = pointer();
    what_ = what;
    problem_ = "at " + where_ + ": " + what;
    return false;
  }

  // Returns the address of the stored value, which open keeps for a container. Such addresses stay
  // good because new values go into the innermost container alone: an outer array cannot grow, and
  // so move its elements, while something inside it is open.
  json* place(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    // A key that occurs twice finds the member made the first time and overwrites it, so the last
    // value wins.
    json& member = container[places_.back()];
    member = std::move(value);
    return &member;
  }

  bool put(json value) {
    place(std::move(value));
    return true;
  }

  bool open(json container) {
    json* made = place(std::move(container));
    open_.push_back(made);
    // Arrays get an unused entry too, so that places_ and open_ keep the same length and one index
    // serves both.
    places_.emplace_back();
    return true;
  }

  bool close() {
    open_.pop_back();
    places_.pop_back();
    return true;
  }

  size_t length_;
  json root_;
  std::vector<json*> open_;          // the arrays and objects being read
  std::vector<std::string> places_;  // of each object, the key being read
  std::string problem_;
  std::string what_;
  std::string where_;
  std::optional<size_t> offset_;
};

// The document to a value, lists with an explicit stack: a level of JSON
// is never a level of recursion.
class FromJson {
 public:
  explicit FromJson(hostsim::Host& host) : host_(host) {}

  // Each turn looks at the innermost list and either finishes it or starts its next part. A top
  // value that is no list lands in done at once and the loop does not run. *out is set only after
  // everything has succeeded.
  bool run(const json& top, HostValue* out) {
    HeldValue done(host_);
    if (!start(top, "", &done)) return false;
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.items->size()) {
        // The list is moved out and its frame popped before it is placed, because placeOrFinish
        // puts a value into whatever frame is then innermost, which must be the parent.
        HeldValue finished = std::move(frame.list);
        frames_.pop_back();
        if (!placeOrFinish(std::move(finished), &done)) return false;
        continue;
      }
      const std::string at = frame.where + "/" + std::to_string(frame.next);
      const json& item = (*frame.items)[frame.next];
      if (!frame.properties) {
        if (!start(item, at, &done)) return false;
        continue;
      }
      if (!item.is_array() || item.size() != 2) return fail(at, "a pair is [property, value]");
      // A pair takes two visits at the same next: half 0 makes the property, and half 1 the value
      // once haveProperty is set. This lets either half be a list with frames of its own.
      const size_t half = frame.haveProperty ? 1 : 0;
      // start may push a frame and so move the others in memory; frame must not be used after this
      // call. The next turn fetches it anew.
      if (!start(item[half], at + "/" + std::to_string(half), &done)) return false;
    }
    *out = done.take();
    return true;
  }

  const std::string& problem() const { return problem_; }
  JsonProblem parts() const { return {what_, where_, std::nullopt}; }

 private:
  struct Frame {
    // Points into the document and does not own it.
    const json* items;  // the entries, or the [property, value] pairs
    bool properties;
    std::string where;  // the pointer of `items`
    HeldValue list;
    size_t next = 0;
    bool haveProperty = false;
    HeldValue property;
  };

  bool fail(const std::string& where, const std::string& what) {
    where_ = where.empty() ? std::string("the top") : where;
    what_ = what;
    problem_ = "at " + where_ + ": " + what;
    return false;
  }

  // Begins a value: a list goes on the stack, anything else is made and
  // placed at once.
  bool start(const json& j, const std::string& where, HeldValue* done) {
    const json* items = nullptr;
    bool properties = false;
    std::string at = where;
    // Only an array, or an object whose single member is proplist, begins a list. An object with
    // proplist and further members goes on to make like any other object.
    if (j.is_array()) {
      items = &j;
    } else if (j.is_object() && j.size() == 1 && j.contains("proplist")) {
      at = where + "/proplist";
      items = &j["proplist"];
      properties = true;
      if (!items->is_array()) return fail(at, "the pairs must be an array of [property, value]");
    }
    if (items == nullptr) {
      HeldValue value(host_);
      if (!make(j, where, value.slot())) return false;
      return placeOrFinish(std::move(value), done);
    }
    // The open frames plus the new one are the depth of the list about to begin. With a file limit
    // of 1,000, depth 1,001 is still built and depth 1,002 is refused here.
    if (frames_.size() + 1 > kMaxJsonLists) {
      // The place would be thousands of steps long.
      problem_ = "at the top: lists nested more than " + valuetext::GroupedNumber(kMaxJsonLists) +
                 " levels deep; a file takes lists nested at most " +
                 valuetext::GroupedNumber(format::kMaxNesting) + " levels deep";
      return false;
    }
    HeldValue list(host_);
    if (properties) {
      host_.lists()->NewPropertyList(list.slot());
    } else {
      host_.lists()->NewList(list.slot());
    }
    frames_.push_back(Frame{items, properties, at, std::move(list), 0, false, HeldValue(host_)});
    return true;
  }

  // Puts a finished value into the innermost list, or keeps it as the
  // whole value.
  bool placeOrFinish(HeldValue value, HeldValue* done) {
    if (frames_.empty()) {
      *done = std::move(value);
      return true;
    }
    // In a property list the first value to arrive is kept as the property, and the second
    // completes the pair. next moves on only then, so run comes back to the same pair for its
    // second half.
    Frame& frame = frames_.back();
    if (!frame.properties) {
      host_.lists()->AppendToList(&frame.list.get(), &value.get());
      ++frame.next;
      return true;
    }
    if (!frame.haveProperty) {
      frame.property = std::move(value);
      frame.haveProperty = true;
      return true;
    }
    host_.lists()->AddProperty(&frame.list.get(), &frame.property.get(), &value.get());
    // Empties the slot, so that the frame does not hold on to a property that has been added
    // already.
    frame.property = HeldValue(host_);
    frame.haveProperty = false;
    ++frame.next;
    return true;
  }

  bool make(const json& j, const std::string& where, HostValue* out) {
    *out = kVoidValue;
    switch (j.type()) {
      case json::value_t::null:
        return true;
      case json::value_t::number_integer:
      case json::value_t::number_unsigned: {
        // Unsigned numbers are compared as unsigned, because one above the signed 64-bit range
        // would turn negative if read as int64_t and could seem to fit. 2147483647 passes and
        // 2147483648 is refused.
        const bool fits = j.is_number_unsigned()
                              ? j.get<uint64_t>() <= uint64_t{INT32_MAX}
                              : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
        if (!fits) return fail(where, "the integer does not fit in 32 bits");
        host_.values()->MakeIntegerValue(static_cast<int32_t>(j.get<int64_t>()), out);
        return true;
      }
      case json::value_t::number_float:
        host_.values()->MakeFloatValue(j.get<double>(), out);
        return true;
      case json::value_t::string: {
        std::string bytes;
        if (!text(j, where, &bytes)) return false;
        host_.values()->MakeStringValue(bytes.c_str(), out);
        return true;
      }
      case json::value_t::object:
        return object(j, where, out);
      // Arrays have become lists in start and binary data is refused by the reader, so a boolean
      // is what ends up here.
      default:
        return fail(where, std::string("a JSON ") + j.type_name() + " has no Lingo kind");
    }
  }

  bool text(const json& j, const std::string& where, std::string* bytes) {
    if (!j.is_string()) return fail(where, "a string is needed");
    std::string why;
    const std::string& utf8 = j.get_ref<const std::string&>();
    if (!valuetext::Utf8ToWindows1252(utf8, bytes, &why)) return fail(where, why);
    // The host makes strings from zero-terminated text.
    if (bytes->find('\0') != std::string::npos) return fail(where, "a string cannot hold \\u0000");
    return true;
  }

  // v must have room for n numbers. A bad element is named by its index: the third number of a
  // rect at the top is reported at /rect/2.
  bool numbers(const json& j, size_t n, const std::string& where, int32_t* v) {
    if (!j.is_array() || j.size() != n) {
      return fail(where, "needs an array of " + std::to_string(n) + " integers");
    }
    for (size_t i = 0; i < n; ++i) {
      if (!j[i].is_number_integer() || j[i].get<int64_t>() < INT32_MIN ||
          j[i].get<int64_t>() > INT32_MAX ||
          (j[i].is_number_unsigned() && j[i].get<uint64_t>() > INT32_MAX)) {
        return fail(where + "/" + std::to_string(i), "needs a 32-bit integer");
      }
      v[i] = static_cast<int32_t>(j[i].get<int64_t>());
    }
    return true;
  }

  bool floatObject(const json& j, const std::string& where, HostValue* out) {
    const json& name = j.at("float");
    // Anything but a string becomes the empty word, which matches no form and ends in the message
    // below.
    const std::string word = name.is_string() ? name.get<std::string>() : "";
    double number = 0;
    if (word == "inf" && j.size() == 1) {
      number = std::numeric_limits<double>::infinity();
    } else if (word == "-inf" && j.size() == 1) {
      number = -std::numeric_limits<double>::infinity();
    } else if (word == "nan" && (j.size() == 1 || (j.size() == 2 && j.contains("bits")))) {
      number = std::numeric_limits<double>::quiet_NaN();
      if (j.contains("bits")) {
        const json& bits = j.at("bits");
        std::vector<uint8_t> b;
        // The order matters: LoadBe64 reads eight bytes, so the size is tested before it. The bits
        // must also be a NaN; 7ff0000000000000 is infinity and is refused, since infinity has its
        // own word.
        if (!bits.is_string() || !BytesOfHex(bits.get<std::string>(), &b) || b.size() != 8 ||
            !std::isnan(DoubleOfBits(LoadBe64(b.data())))) {
          return fail(where + "/bits", "needs the 16 hex digits of a NaN");
        }
        number = DoubleOfBits(LoadBe64(b.data()));
      }
    } else {
      return fail(
          where,
          R"(a float object is {"float": "inf"}, {"float": "-inf"} or {"float": "nan", "bits": "HEX"})");
    }
    host_.values()->MakeFloatValue(number, out);
    return true;
  }

  // {"type": CODE, "bytes": HEX}: a kind the file stores without a JSON
  // form of its own, or {"type": CODE} for a kind it cannot store.
  bool typed(const json& j, const std::string& where, HostValue* out) {
    const json& code = j.at("type");
    if (!code.is_number_unsigned() || code.get<uint64_t>() > UINT32_MAX) {
      return fail(where + "/type", "needs a type code from 0 to 4294967295");
    }
    const auto type = static_cast<ValueType>(code.get<uint64_t>());
    const format::RecordKind kind = format::KindOf(type);
    // A code that the file cannot store is still accepted alone, which matches what ScalarJson
    // writes for such a value.
    if (kind.payload == format::Payload::kUnstorable) {
      if (j.size() != 1) return fail(where, "a type that cannot be stored has no bytes");
      *out = host_.makeOpaque(type);
      return true;
    }
    // Keeps one spelling for each kind: a point, for example, must be written as a point object
    // and not as a type with bytes.
    if (JsonKindOf(type) != nullptr) {
      return fail(where, "type " + std::to_string(type) + " has a JSON form of its own");
    }
    std::vector<uint8_t> b;
    if (j.size() != 2 || !j.contains("bytes") || !j.at("bytes").is_string() ||
        !BytesOfHex(j.at("bytes").get<std::string>(), &b)) {
      return fail(where + "/bytes", "needs the payload's bytes as hex digits");
    }
    // A handle takes any number of bytes, none included. For the other kinds the exact size is
    // required, because fromPayload loads from fixed offsets without testing the length again.
    if (kind.payload != format::Payload::kHandleBytes && b.size() != kind.fixedSize) {
      return fail(where + "/bytes", "type " + std::to_string(type) + " takes " +
                                        std::to_string(kind.fixedSize) + " bytes");
    }
    if (!fromPayload(kind, b, out)) return fail(where, "the host cannot make the value");
    return true;
  }

  bool fromPayload(const format::RecordKind& kind, const std::vector<uint8_t>& b, HostValue* out) {
    HostStatus status = kStatusOk;
    switch (kind.payload) {
      case format::Payload::kHandleBytes: {
        HostHandle handle = host_.memory()->NewHandle(static_cast<uint32_t>(b.size()));
        if (handle == nullptr) return false;
        // An empty block has nothing to copy, so it is neither locked nor written.
        if (!b.empty()) {
          std::memcpy(host_.memory()->LockHandle(handle), b.data(), b.size());
          host_.memory()->UnlockHandle(handle);
        }
        status = kind.code == format::kHandle5
                     ? host_.mediaValues()->MakeType5ValueFromHandle(handle, out)
                     : host_.mediaValues()->MakeType20ValueFromHandle(handle, out);
        // The handle is freed here only when no value was made from it; after a success it is left
        // to the value.
        if (status != kStatusOk) host_.memory()->FreeHandle(handle);
        break;
      }
      case format::Payload::kWords: {  // type 11
        const HostWordPair pair = {{LoadBe32(b.data()), LoadBe32(b.data() + 4)}};
        status = host_.miscValues()->MakeType11Value(&pair, out);
        break;
      }
      case format::Payload::kHostBytes4: {
        HostQuad quad;
        std::memcpy(quad.bytes, b.data(), kind.fixedSize);
        status = host_.longValues()->MakeType18Value(&quad, out);
        break;
      }
      case format::Payload::kDouble:  // type 19
        status = host_.doubleValues()->MakeType19Value(
            DoubleOfBits(LoadBe64(b.data())), out);
        break;
      case format::Payload::kInt16: {
        const auto number = static_cast<int16_t>(LoadBe16(b.data()));
        status = kind.code == format::kShort12 ? host_.miscValues()->MakeType12Value(&number, out)
                 : kind.code == format::kShort16
                     ? host_.miscValues()->MakeType16Value(&number, out)
                     : host_.miscValues()->MakeType17Value(&number, out);
        break;
      }
      default:
        return false;
    }
    return status == kStatusOk;
  }

  bool object(const json& j, const std::string& where, HostValue* out) {
    // type and float are looked for before the members are counted, because both have forms with
    // two members.
    if (j.contains("type")) return typed(j, where, out);
    if (j.contains("float")) return floatObject(j, where, out);
    if (j.size() != 1) {
      return fail(
          where,
          R"(an object is one of {"symbol": ...}, {"point": ...}, {"rect": ...}, {"proplist": ...}, {"float": ...}, {"type": ...})");
    }
    const std::string key = j.begin().key();
    const json& inner = j.begin().value();
    const std::string at = where + "/" + key;
    const JsonKind* form = nullptr;
    for (const JsonKind& kind : kJsonKinds) {
      // Kinds written as plain JSON have no key and are passed over, which also keeps a null
      // pointer out of the comparison.
      if (kind.key != nullptr && key == kind.key) form = &kind;
    }
    if (form == nullptr) return fail(where, "no Lingo kind is written {\"" + key + "\": ...}");
    const format::RecordKind kind = format::KindOf(form->code);
    switch (kind.payload) {
      case format::Payload::kSymbolIndex: {
        std::string name;
        if (!text(inner, at, &name)) return false;
        *out = MakeSymbol(host_, name);
        return true;
      }
      case format::Payload::kWords: {
        int32_t v[4] = {};
        if (!numbers(inner, kind.words, at, v)) return false;
        // numbers has made sure of the count, so a point uses the first two places of v and a rect
        // all four.
        if (kind.words == 2) {
          HostPoint point{{v[0], v[1]}};
          host_.values()->MakePointValue(&point, out);
        } else {
          HostRect rect{{v[0], v[1], v[2], v[3]}};
          host_.values()->MakeRectValue(&rect, out);
        }
        return true;
      }
      default:  // a property list is begun before it comes here
        return fail(where, "no Lingo kind is written {\"" + key + "\": ...}");
    }
  }

  hostsim::Host& host_;
  std::vector<Frame> frames_;
  std::string problem_;
  std::string what_;
  std::string where_;
};

}  // namespace

void WriteJson(hostsim::Host& host, const HostValue& value, bool pretty, std::ostream& out) {
  // The writer lives until this function returns, and its destructor then writes the rest of the
  // text. JsonText can therefore take the string as soon as the call is over.
  JsonWriter writer(host, pretty, out);
  WalkValue(host, value, writer);
}

std::string JsonText(hostsim::Host& host, const HostValue& value) {
  std::ostringstream out;
  WriteJson(host, value, false, out);
  return out.str();
}

namespace {

// Both forms of the problem, for the two callers.
bool ReadJson(hostsim::Host& host, std::string_view text, HostValue* value, std::string* problem,
              JsonProblem* parts) {
  // The length lets the reader tell text that stops too soon from a wrong character inside it.
  DocumentReader reader(text.size());
  // The parser keeps its own stack of the open arrays and objects: no
  // recursion, however deep the text.
  if (!json::sax_parse(text.begin(), text.end(), &reader)) {
    *problem = reader.problem();
    *parts = reader.parts();
    return false;
  }
  FromJson maker(host);
  // The value is written only on this path; after a failure in either stage the caller's value is
  // as it was.
  if (maker.run(reader.document(), value)) return true;
  *problem = maker.problem();
  *parts = maker.parts();
  return false;
}

}  // namespace

bool JsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                 std::string* problem) {
  // This caller wants the sentence alone, so the separate parts are dropped; the other overload
  // drops the sentence.
  JsonProblem parts;
  return ReadJson(host, text, value, problem, &parts);
}

bool JsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                 JsonProblem* problem) {
  std::string message;
  return ReadJson(host, text, value, &message, problem);
}

}  // namespace client
