// The JSON form written while the value is walked.
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "client/forms/buffered_writer.h"
#include "client/forms/json_kinds.h"
#include "client/forms/json_text.h"
#include "client/forms/json_value.h"
#include "client/forms/value_access.h"
#include "client/forms/value_walk.h"
#include "persist/byte_order.h"
#include "persist/saved_value_format.h"
#include "valuetext/hex_text.h"
#include "valuetext/windows1252.h"

namespace client {
namespace {

using json_form::JsonKind;
using json_form::JsonKindOf;
using nlohmann::json;

std::string HexOf(const uint8_t* bytes, size_t size) { return valuetext::HexText(bytes, size); }

// JSON has no literal for infinity or NaN, and the library would dump either as null. Many bit
// patterns are NaN, so the word alone would lose which one it was; the bits keep it.
json FloatJson(double number) {
  if (std::isfinite(number)) return number;
  if (std::isinf(number)) return {{"float", number > 0 ? "inf" : "-inf"}};
  uint8_t b[8];
  StoreDouble(b, number);
  return {{"float", "nan"}, {"bits", HexOf(b, 8)}};
}

// The payload of a kind without a JSON form of its own, as the file
// stores it.
std::vector<uint8_t> PayloadBytes(hostsim::Host& host, const HostValue& value,
                                  const format::RecordKind& kind) {
  // Starts at the kind's fixed size, so the fixed-size cases below store in place. Only the handle
  // case clears it, because its length comes from the handle; a null handle or a failed lock then
  // leaves no bytes.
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
      // Word i starts at byte 4 * i, so the second fills bytes 4 to 7. The second bound keeps the
      // index inside the pair's two words.
      for (uint32_t i = 0; i < kind.words && i < 2; ++i) StoreBe32(&bytes[4 * i], pair.w[i]);
      break;
    }
    case format::Payload::kInt16: {
      int16_t number = 0;
      // The three kinds share one payload layout but each has its own getter, so the code picks
      // which one runs.
      if (kind.code == format::kShort12) host.miscValues()->GetType12Value(&value, &number);
      if (kind.code == format::kShort16) host.miscValues()->GetType16Value(&value, &number);
      if (kind.code == format::kShort17) host.miscValues()->GetType17Value(&value, &number);
      // The cast keeps the bit pattern of a negative number: -2 is stored as 0xFFFE.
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
      StoreDouble(bytes.data(), number);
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
  // Tested before the form lookup, because such a kind has no payload to fetch and its code is all
  // that can be written.
  if (kind.payload == format::Payload::kUnstorable) return {{"type", type}};
  const JsonKind* form = JsonKindOf(type);
  // Past this branch the kind is one of kJsonKinds, so form can be dereferenced below; the cases
  // that use form->key are those whose table entry has one.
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
      // Point and rect share this payload, and the word count tells them apart: two words for a
      // point, otherwise a rect.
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

}  // namespace

// A false return leaves out untouched, since each refusal comes before the first append; the
// caller can then write the value another way into the same buffer.
bool AppendSimpleJson(hostsim::Host& host, const HostValue& value, bool symbols, std::string& out) {
  switch (TypeOf(host, value)) {
    case format::kVoid:
      out += "null";
      return true;
    case format::kInteger:
      AppendJsonInteger(out, static_cast<int32_t>(value.payload));
      return true;
    case format::kFloat: {
      double number = 0;
      host.values()->ValueToFloat(&value, &number);
      if (!std::isfinite(number)) return false;
      AppendJsonFloat(out, number);
      return true;
    }
    case format::kString:
      AppendJsonString(out, host.stringOf(value).value_or(""));
      return true;
    case format::kSymbol:
      if (!symbols) return false;
      out += "{\"symbol\":";
      AppendJsonString(out, SymbolName(host, SymbolOf(value)));
      out += '}';
      return true;
    default:
      return false;
  }
}

namespace {

// Prints as the value is walked. Each list's JSON nesting level decides
// its indentation: a property list is three levels, {"proplist": [[...]]}.
class JsonWriter : public BufferedWriter {
 public:
  JsonWriter(hostsim::Host& host, bool pretty, std::ostream& out)
      : BufferedWriter(pretty, out), host_(host) {}

  void Scalar(const HostValue& value, int) override {
    // Symbols take this quick path only in compact output, because it writes their object on one
    // line and pretty output spreads it over several.
    if (AppendSimpleJson(host_, value, !pretty_, buffer_)) {
      spill();
      return;
    }
    const std::string text = ScalarJson(host_, value).dump(pretty_ ? 2 : -1);
    if (!pretty_) {
      buffer_ += text;
    } else {
      // dump indents as if the value stood at the left margin, so each of its line ends gains the
      // value's own indentation. For an infinite float directly in a top-level list, childLevel()
      // is 1: the "float" member moves from two spaces to four and the closing brace from none to
      // two.
      const std::string indent = "\n" + std::string(2 * static_cast<size_t>(childLevel()), ' ');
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
    // Taken before the push below, since childLevel() would otherwise count this list as its own
    // parent.
    const int level = childLevel();
    if (type == kTypePropList) {
      buffer_ += '{';
      newLine(level + 1);
      buffer_ += pretty_ ? "\"proplist\": [" : "\"proplist\":[";
    } else {
      buffer_ += '[';
    }
    lists_.push_back({type, level});
  }

  void BeforeEntry(int32_t index, int) override {
    const List& list = lists_.back();
    if (list.type != kTypePropList) {
      if (index > 1) buffer_ += ',';
      newLine(list.level + 1);
      return;
    }
    // A pair is closed only when the next one begins, or by EndList for the last. Two pairs in
    // compact form come out as {"proplist":[[p,v],[p,v]]}, where the middle "],[" is written here.
    if (index > 1) {
      newLine(list.level + 2);
      buffer_ += "],";
    }
    newLine(list.level + 2);
    buffer_ += '[';
    newLine(list.level + 3);
  }

  void BeforeValue(int) override {
    buffer_ += ',';
    newLine(lists_.back().level + 3);
  }

  // Closes the last pair without asking whether one was opened, so a property list must have had
  // at least one entry; an empty one is written whole by ScalarJson.
  void EndList(ValueType type, int32_t, int) override {
    const int level = lists_.back().level;
    if (type == kTypePropList) {
      newLine(level + 2);
      buffer_ += ']';
      newLine(level + 1);
      buffer_ += ']';
      newLine(level);
      buffer_ += '}';
    } else {
      newLine(level);
      buffer_ += ']';
    }
    lists_.pop_back();
    spill();
  }

 private:
  struct List {
    ValueType type;
    int level;
  };

  // The level of the next value: inside the innermost list.
  int childLevel() const {
    // With no list open the value is the whole document, at level 0. A value inside a top-level
    // property list is at 0 + 3, or six spaces, and one inside a list there is at 3 + 1.
    if (lists_.empty()) return 0;
    return lists_.back().level + (lists_.back().type == kTypePropList ? 3 : 1);
  }

  hostsim::Host& host_;
  // The open lists, outermost first. EndList pops its own, so after a nested list closes, the next
  // BeforeEntry or BeforeValue finds the enclosing one at the back again.
  std::vector<List> lists_;
};

}  // namespace

void WriteJson(hostsim::Host& host, const HostValue& value, bool pretty, std::ostream& out) {
  JsonWriter writer(host, pretty, out);
  // The writer puts in commas and brackets purely from the order of the walk's calls: BeginList,
  // BeforeEntry ahead of each entry, BeforeValue between a property and its value, then EndList.
  WalkValue(host, value, writer);
}

std::string JsonText(hostsim::Host& host, const HostValue& value) {
  std::ostringstream out;
  WriteJson(host, value, false, out);
  return out.str();
}

}  // namespace client
