// The plain JSON written while the value is walked, in the layout of the
// JSON library's dump (compact, or two spaces a level).
#include "client/forms/plain_json.h"

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "client/forms/buffered_writer.h"
#include "client/forms/json_text.h"
#include "client/forms/value_access.h"
#include "client/forms/value_walk.h"
#include "persist/saved_value_format.h"

namespace client {
namespace {

// Two names that read back as one property: a name read as a symbol
// compares without regard to ASCII case, as symbols do.
std::string ReadBackIdentity(const std::string& name) {
  if (!IsPlainSymbolName(name)) return name;
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The Windows-1252 name of a key that an object can take: a string, or a
// symbol's name.
bool KeyName(hostsim::Host& host, const HostValue& key, std::string* name) {
  const ValueType type = TypeOf(host, key);
  if (type == format::kSymbol) {
    *name = SymbolName(host, SymbolOf(key));
    return true;
  }
  if (type != format::kString) return false;
  *name = host.stringOf(key).value_or("");
  return true;
}

// A property list whose keys are all strings or symbols, no two of which
// read back as one, is an object.
bool IsObject(hostsim::Host& host, const HostValue& propList, int32_t count) {
  std::unordered_set<std::string> names;
  std::string name;
  for (int32_t i = 1; i <= count; ++i) {
    HeldValue key(host, PropertyAt(host, propList, i));
    if (!KeyName(host, key.get(), &name)) return false;
    // Windows-1252 to UTF-8 maps distinct names to distinct names, and a
    // name read as a symbol is ASCII: the bytes serve as they are.
    if (!names.insert(ReadBackIdentity(name)).second) return false;
  }
  return true;
}

class PlainWriter : public BufferedWriter {
 public:
  PlainWriter(hostsim::Host& host, bool pretty, std::ostream& out)
      : BufferedWriter(pretty, out), host_(host) {}

  void Scalar(const HostValue& value, int) override {
    if (!lists_.empty() && lists_.back().shape == Shape::kObject && lists_.back().atKey) {
      std::string name;
      KeyName(host_, value, &name);
      AppendJsonString(buffer_, name);
      buffer_ += pretty_ ? ": " : ":";
      lists_.back().atKey = false;
      return;
    }
    scalar(value, childLevel());
    spill();
  }

  void BeginList(ValueType, int32_t, int) override {}

  void BeginListValue(const HostValue& list, ValueType type, int32_t count, int) override {
    const int level = childLevel();
    Shape shape = Shape::kArray;
    if (type == kTypePropList)
      shape = IsObject(host_, list, count) ? Shape::kObject : Shape::kPairs;
    buffer_ += shape == Shape::kObject ? '{' : '[';
    lists_.push_back({shape, level, false});
  }

  void BeforeEntry(int32_t index, int) override {
    List& list = lists_.back();
    if (list.shape == Shape::kPairs) {
      if (index > 1) {
        newLine(list.level + 1);
        buffer_ += "],";
      }
      newLine(list.level + 1);
      buffer_ += '[';
      newLine(list.level + 2);
      return;
    }
    if (index > 1) buffer_ += ',';
    newLine(list.level + 1);
    list.atKey = list.shape == Shape::kObject;
  }

  void BeforeValue(int) override {
    const List& list = lists_.back();
    if (list.shape != Shape::kPairs) return;  // an object's ": " follows its key
    buffer_ += ',';
    newLine(list.level + 2);
  }

  void EndList(ValueType, int32_t, int) override {
    const List& list = lists_.back();
    if (list.shape == Shape::kPairs) {
      newLine(list.level + 1);
      buffer_ += ']';
    }
    newLine(list.level);
    buffer_ += list.shape == Shape::kObject ? '}' : ']';
    lists_.pop_back();
    spill();
  }

 private:
  enum class Shape { kArray, kObject, kPairs };
  struct List {
    Shape shape;
    int level;   // of its opening bracket
    bool atKey;  // an object's next scalar is a member's name
  };

  int childLevel() const {
    if (lists_.empty()) return 0;
    return lists_.back().level + (lists_.back().shape == Shape::kPairs ? 2 : 1);
  }

  // A value that is not a list, or an empty list, at `level`.
  void scalar(const HostValue& value, int level) {
    const ValueType type = TypeOf(host_, value);
    switch (type) {
      case format::kSymbol:
        AppendJsonString(buffer_, SymbolName(host_, SymbolOf(value)));
        return;
      case format::kFloat: {
        double number = 0;
        host_.values()->ValueToFloat(&value, &number);
        if (std::isfinite(number)) {
          AppendJsonFloat(buffer_, number);
        } else {
          buffer_ += "null";  // jq has no inf or NaN
        }
        return;
      }
      case format::kPoint: {
        HostPoint point{};
        host_.values()->ValueToPoint(&value, &point);
        numbers(point.v, 2, level);
        return;
      }
      case format::kRect: {
        HostRect rect{};
        host_.values()->ValueToRect(&value, &rect);
        numbers(rect.v, 4, level);
        return;
      }
      case format::kList:
        buffer_ += "[]";
        return;
      case format::kPropList:
        buffer_ += "{}";
        return;
      default:
        // VOID, integers, strings; the host's other kinds have no plain form.
        if (!AppendSimpleJson(host_, value, false, buffer_)) buffer_ += "null";
        return;
    }
  }

  void numbers(const int32_t* v, int n, int level) {
    buffer_ += '[';
    for (int i = 0; i < n; ++i) {
      if (i > 0) buffer_ += ',';
      newLine(level + 1);
      AppendJsonInteger(buffer_, v[i]);
    }
    newLine(level);
    buffer_ += ']';
  }

  hostsim::Host& host_;
  std::vector<List> lists_;
};

}  // namespace

void WritePlainJson(hostsim::Host& host, const HostValue& value, bool pretty, std::ostream& out) {
  PlainWriter writer(host, pretty, out);
  WalkValue(host, value, writer);
}

std::string PlainJsonText(hostsim::Host& host, const HostValue& value, bool pretty) {
  std::ostringstream out;
  WritePlainJson(host, value, pretty, out);
  return out.str();
}

}  // namespace client
