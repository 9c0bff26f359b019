// Printing Lingo value text (the notation is described in value_text.h).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "hostsim/double_text.h"
#include "hostsim/host_state.h"
#include "hostsim/hex_text.h"
#include "hostsim/value_text.h"
#include "hostsim/value_text_kinds.h"
#include "hostsim/windows1252.h"

namespace hostsim {
namespace {

bool isWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isWordChar(char c) { return isWordStart(c) || (c >= '0' && c <= '9'); }

std::string handleLiteral(const HostState& state, HostHandle handle) {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (!state.handles.peek(handle, &bytes, &size)) return "x\"\"";
  return ByteLiteral(bytes, size);
}

class Printer {
 public:
  Printer(const HostState& state, size_t limit) : state_(state), limit_(limit) {}

  std::string print(const HostValue& root) {
    visit(root);
    while (!frames_.empty()) {
      if (out_.size() > limit_) break;
      Frame& top = frames_.back();
      if (top.next == top.data->items.size()) {
        out_ += ']';
        onStack_.erase(top.data);
        frames_.pop_back();
        continue;
      }
      const size_t index = top.next++;
      if (top.properties) {
        if (index % 2 == 1) {
          out_ += ": ";
        } else if (index > 0) {
          out_ += ", ";
        }
      } else if (index > 0) {
        out_ += ", ";
      }
      const HostValue item = top.data->items[index];
      visit(item);  // may push, so `top` is not used after this
    }
    if (out_.size() > limit_) {
      out_.resize(limit_);
      out_ += "...";
    }
    return out_;
  }

 private:
  struct Frame {
    const ValueData* data;
    size_t next;
    bool properties;
  };

  void visit(const HostValue& value) {
    switch (value.tag) {
      case kIntegerTag:
        out_ += std::to_string(static_cast<int32_t>(value.payload));
        return;
      case kSymbolTag:
        if (const std::string* name = state_.symbols.name(value.payload)) {
          out_ += SymbolText(*name);
        } else {
          out_ += "<unknown symbol " + std::to_string(value.payload) + ">";
        }
        return;
      case kVoidTag:
        if (value.payload == 0) {
          out_ += "VOID";
          return;
        }
        break;
    }
    const ValueData* data = state_.values.data(value);
    if (data == nullptr) {
      out_ += "<no value>";
      return;
    }
    if (data->type == kTypeList || data->type == kTypePropList) {
      enter(*data);
    } else {
      scalar(*data);
    }
  }

  void enter(const ValueData& data) {
    const bool properties = data.type == kTypePropList;
    if (data.items.empty()) {
      out_ += properties ? "[:]" : "[]";
      return;
    }
    if (!onStack_.insert(&data).second) {
      out_ += "[...]";  // the list holds itself
      return;
    }
    out_ += '[';
    frames_.push_back({&data, 0, properties});
  }

  // A kind's payload shape comes from the format's table of kinds; the
  // words are value text's own.
  void scalar(const ValueData& data) {
    const format::RecordKind kind = format::KindOf(data.type);
    const TextKind* text = TextKindOf(data.type);
    const char* word = text != nullptr && text->word != nullptr ? text->word : kOpaqueWord;
    const auto& v = data.ints;
    auto call = [&](const std::string& arguments) {
      out_ += word;
      out_ += '(';
      out_ += arguments;
      out_ += ')';
    };
    switch (kind.payload) {
      case format::Payload::kText:
        out_ += QuoteText(data.bytes);
        return;
      case format::Payload::kDouble:
        if (text != nullptr && text->word == nullptr) {
          out_ += FormatFloat(data.number);
        } else {
          call(FormatFloat(data.number));
        }
        return;
      case format::Payload::kWords: {
        std::string arguments;
        for (uint32_t i = 0; i < kind.words; ++i) {
          if (i > 0) arguments += ", ";
          arguments += text->unsignedWords ? std::to_string(static_cast<uint32_t>(v[i]))
                                           : std::to_string(v[i]);
        }
        call(arguments);
        return;
      }
      case format::Payload::kInt16:
        call(std::to_string(v[0]));
        return;
      case format::Payload::kHostBytes4: {
        uint8_t bytes[sizeof v];
        std::memcpy(bytes, v, sizeof bytes);
        call(ByteLiteral(bytes, kind.fixedSize));
        return;
      }
      case format::Payload::kHandleBytes:
        call(handleLiteral(state_, data.handle));
        return;
      default:  // a kind the file cannot store
        out_ += std::string(kOpaqueWord) + "(" + std::to_string(data.type) + ")";
        return;
    }
  }

  const HostState& state_;
  size_t limit_;
  std::string out_;
  std::vector<Frame> frames_;
  std::unordered_set<const ValueData*> onStack_;
};

}  // namespace

std::string FormatFloat(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto result = DoubleToText(buffer, buffer + sizeof buffer, number);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string QuoteText(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
    }
    if (byte < 0x20 || byte == 0x7F || IsUnassignedInWindows1252(byte)) {
      out += "\\x" + HexText(&byte, 1);
    } else {
      AppendUtf8(out, windows1252ToUnicode(byte));
    }
  }
  out += '"';
  return out;
}

std::string SymbolText(std::string_view name) {
  bool plain = !name.empty() && isWordStart(name[0]);
  for (char c : name) plain = plain && isWordChar(c);
  if (plain) return "#" + std::string(name);
  return "symbol(" + QuoteText(name) + ")";
}

std::string PrintValueText(const HostState& state, const HostValue& value, size_t limit) {
  return Printer(state, limit).print(value);
}

}  // namespace hostsim
