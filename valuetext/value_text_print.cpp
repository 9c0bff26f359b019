// Printing Lingo value text (the notation is described in value_text.h).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "valuetext/double_text.h"
#include "valuetext/escaped_runs.h"
#include "valuetext/hex_text.h"
#include "valuetext/value_text.h"
#include "valuetext/value_text_kinds.h"
#include "valuetext/windows1252.h"

namespace valuetext {
namespace {

// Tests ASCII ranges directly, so neither the locale nor a byte from 0x80 up can count as part of
// a word.
bool IsWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }

// Walks a value with its own stack of frames instead of recursion, so deep nesting costs heap and
// not call stack. All text gathers in `out_`, and one object is meant for one print.
class Printer {
 public:
  Printer(const ValueView& view, size_t limit) : view_(view), limit_(limit) {}

  // The root either prints at once or leaves a frame. Each turn then serves one item of the
  // innermost open list, so a nested list is finished before its parent goes on.
  std::string print(const HostValue& root) {
    visit(root);
    while (!frames_.empty()) {
      // The limit is tested between items, so one long item may overshoot it before the cut below.
      // With limit 5, the list of 1, 2 and 3 grows to "[1, 2, 3", stops, and comes out as "[1,
      // 2...": the dots are added on top of the limit.
      if (out_.size() > limit_) break;
      Frame& top = frames_.back();
      if (top.next == top.count) {
        out_ += ']';
        // Once closed, the list may be printed again in full. Without this, a list held twice side
        // by side would show as "[...]" the second time.
        onStack_.erase(top.key);
        frames_.pop_back();
        continue;
      }
      // Advanced before the visit, since a push there may move the frames and leave `top`
      // dangling.
      const size_t index = top.next++;
      if (top.properties) {
        // Properties stand at even indexes and their entries at odd ones, so the items #a, 1, #b,
        // 2 print as [#a: 1, #b: 2].
        if (index % 2 == 1) {
          out_ += ": ";
        } else if (index > 0) {
          out_ += ", ";
        }
      } else if (index > 0) {
        out_ += ", ";
      }
      const HostValue item = top.items[index];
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
    uint64_t key;  // the list's RecordKey
    const HostValue* items;
    size_t count;
    size_t next;
    bool properties;
  };

  // Writes a scalar, symbol or empty list whole. For a list with items it writes only the opening
  // bracket and pushes a frame, leaving the rest to the loop in `print`.
  void visit(const HostValue& value) {
    ValueContents data;
    if (!view_.Read(value, &data)) {
      out_ += "<no value>";
      return;
    }
    switch (data.type) {
      case kTypeInteger:
        out_ += std::to_string(data.words[0]);
        return;
      case kTypeSymbol:
        // With no name to show, the number stands in, read as unsigned: -1 prints as 4294967295.
        if (data.missing) {
          out_ += "<unknown symbol " + std::to_string(static_cast<uint32_t>(data.words[0])) + ">";
        } else {
          out_ += SymbolText(data.bytes);
        }
        return;
      case kTypeList:
      case kTypePropList:
        enter(value, data);
        return;
    }
    if (IsVoid(value)) {
      out_ += "VOID";
      return;
    }
    scalar(data);
  }

  void enter(const HostValue& value, const ValueContents& data) {
    const bool properties = data.type == kTypePropList;
    // Empty lists are finished here, so every frame pushed has at least one item. The colon keeps
    // an empty property list distinct from an empty list.
    if (data.itemCount == 0) {
      out_ += properties ? "[:]" : "[]";
      return;
    }
    const uint64_t key = RecordKey(value);
    // The insert fails only when this list is already open further out. Not entering it again is
    // what ends the walk of a cyclic value.
    if (!onStack_.insert(key).second) {
      out_ += "[...]";  // the list holds itself
      return;
    }
    out_ += '[';
    frames_.push_back({key, data.items, data.itemCount, 0, properties});
  }

  // A kind's payload shape comes from the format's table of kinds; the
  // words are value text's own.
  void scalar(const ValueContents& data) {
    const format::RecordKind kind = format::KindOf(data.type);
    const TextKind* text = TextKindOf(data.type);
    // A type without a row, or whose row has no word, falls back to the opaque word.
    const char* word = text != nullptr && text->word != nullptr ? text->word : kOpaqueWord;
    const auto& v = data.words;
    auto call = [&](const std::string& arguments) {
      out_ += word;
      out_ += '(';
      out_ += arguments;
      out_ += ')';
    };
    switch (kind.payload) {
      case format::Payload::kText:
        AppendQuotedText(out_, data.bytes);
        return;
      case format::Payload::kDouble:
        // A row without a word marks the kind written as a bare number; any other double is
        // wrapped in its word, so the two stay distinct.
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
          // The row decides the sign: a word of -1 prints as 4294967295 when unsigned and as -1
          // otherwise.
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
        // Copied rather than shifted out, so the bytes keep the order they have in memory. Only
        // the first `fixedSize` of them are printed.
        uint8_t bytes[sizeof v];
        std::memcpy(bytes, v, sizeof bytes);
        call(ByteLiteral(bytes, kind.fixedSize));
        return;
      }
      case format::Payload::kHandleBytes:
        call(ByteLiteral(reinterpret_cast<const uint8_t*>(data.bytes.data()), data.bytes.size()));
        return;
      default:  // a kind the file cannot store
        out_ += std::string(kOpaqueWord) + "(" + std::to_string(data.type) + ")";
        return;
    }
  }

  // Held by reference, so the view must outlive the printer.
  const ValueView& view_;
  size_t limit_;
  std::string out_;
  std::vector<Frame> frames_;
  // The keys of exactly the lists in `frames_`; `enter` and the closing bracket must change both
  // together.
  std::unordered_set<uint64_t> onStack_;
};

}  // namespace

std::string FormatFloat(double number) {
  if (std::isnan(number)) {
    // The quiet NaN is nan; any other keeps every bit: nan(0x7ff0000000000001).
    uint64_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    // The comparison is on bits, so a quiet NaN with its sign set is not "nan" but
    // nan(0xfff8000000000000).
    if (bits == 0x7FF8000000000000ull) return "nan";
    char text[32];
    std::snprintf(text, sizeof text, "nan(0x%016llx)", static_cast<unsigned long long>(bits));
    return text;
  }
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto result = DoubleToText(buffer, buffer + sizeof buffer, number);
  std::string text(buffer, result.ptr);
  // Keeps a whole float from reading as an integer: "3" becomes "3.0", while a text with a point
  // or an exponent stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Takes Windows-1252 bytes and appends UTF-8. The space reserved covers the unescaped case;
// escapes and wider characters may grow it further.
void AppendQuotedText(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size() + 2);
  out += '"';
  // Printable ASCII but the quote and the backslash is written as it is.
  auto plain = [](uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
  };
  AppendEscapedRuns(out, bytes, plain, [](std::string& text, uint8_t byte) {
    switch (byte) {
      case '"':
        text += "\\\"";
        return;
      case '\\':
        text += "\\\\";
        return;
      case '\n':
        text += "\\n";
        return;
      case '\r':
        text += "\\r";
        return;
      case '\t':
        text += "\\t";
        return;
    }
    // Bytes with no visible character are written in hex, so 0x81 becomes \x81. The rest become
    // their own character, so 0x80 becomes €.
    if (byte < 0x20 || byte == 0x7F || IsUnassignedInWindows1252(byte)) {
      text += "\\x" + HexText(&byte, 1);
    } else {
      AppendUtf8(text, Windows1252ToUnicode(byte));
    }
  });
  out += '"';
}

std::string QuoteText(std::string_view bytes) {
  std::string out;
  AppendQuotedText(out, bytes);
  return out;
}

// The short form needs a non-empty ASCII word that does not begin with a digit: `abc` gives #abc,
// but `2nd` gives symbol("2nd") and an empty name symbol("").
std::string SymbolText(std::string_view name) {
  bool plain = !name.empty() && IsWordStart(name[0]);
  for (char c : name) plain = plain && IsWordChar(c);
  if (plain) return "#" + std::string(name);
  return "symbol(" + QuoteText(name) + ")";
}

// `limit` counts bytes of output, not characters or items.
std::string PrintValueText(const ValueView& view, const HostValue& value, size_t limit) {
  return Printer(view, limit).print(value);
}

}  // namespace valuetext
