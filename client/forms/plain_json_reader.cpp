// Ordinary JSON to a Lingo value, built as the parser reads: each value is
// made in the host when the parser meets it, with no document between.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "client/forms/json_kinds.h"
#include "client/forms/json_reading.h"
#include "client/forms/plain_json.h"
#include "client/forms/value_access.h"
#include "hostsim/values/held_value.h"
#include "persist/saved_value_format.h"
#include "valuetext/double_text.h"

namespace client {

bool IsPlainSymbolName(std::string_view name) {
  auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || name.size() > format::kMaxSymbolNameLength || !start(name[0])) return false;
  for (char c : name) {
    if (!start(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

namespace {

using nlohmann::json;

class PlainReader {
 public:
  PlainReader(hostsim::Host& host, size_t length) : host_(host), length_(length), done_(host) {}

  bool null() { return put(kVoidValue); }
  bool boolean(bool b) { return integer(b ? 1 : 0); }
  bool number_integer(json::number_integer_t n) {
    if (n >= INT32_MIN && n <= INT32_MAX) return integer(static_cast<int32_t>(n));
    return real(static_cast<double>(n));  // exact to the nearest double
  }
  bool number_unsigned(json::number_unsigned_t n) {
    if (n <= uint64_t{INT32_MAX}) return integer(static_cast<int32_t>(n));
    return real(static_cast<double>(n));
  }
  bool number_float(json::number_float_t, const std::string& text) {
    double number = 0;
    // Value text's own reader, so that both read the same digits alike.
    const auto read = valuetext::DoubleFromText(text.data(), text.data() + text.size(), number);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) {
      return refuse("float out of range: " + text);
    }
    return real(number);
  }
  bool string(std::string& s) {
    HeldValue value(host_);
    if (!hostString(s, value.slot(), &s)) return false;
    return place(std::move(value));
  }
  bool binary(json::binary_t&) { return refuse("binary data has no Lingo kind"); }
  bool start_object(size_t) { return open(true); }
  bool key(std::string& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(false); }
  bool end_array() { return close(); }
  bool parse_error(size_t position, const std::string& token,
                   const nlohmann::detail::exception& failure) {
    // The library's error ids: 406 is a number no double holds.
    if (failure.id == 406) return refuse("float out of range: " + token);
    // The library counts the byte it stopped at from 1.
    JsonProblem& problem = failure_.parts;
    problem.offset = position > length_ ? length_ : position - 1;
    problem.what = position > length_ ? "the JSON text ends too early"
                   : std::string_view(failure.what()).find("surrogate") != std::string_view::npos
                       ? "a string holds a lone surrogate (half of a UTF-16 pair), which is no "
                         "character"
                       : "this is not JSON";
    failure_.message = "at byte " + std::to_string(position) + ": " + problem.what;
    return false;
  }

  HostValue take() { return done_.take(); }
  const json_form::JsonFailure& failure() const { return failure_; }

 private:
  struct Frame {
    HeldValue list;
    bool object;
    int32_t count = 0;
    std::string key;  // of an object, the member being read
  };

  bool integer(int32_t n) {
    HostValue value = kVoidValue;
    host_.values()->MakeIntegerValue(n, &value);
    return put(value);
  }

  bool real(double number) {
    HeldValue value(host_);
    host_.values()->MakeFloatValue(number, value.slot());
    return place(std::move(value));
  }

  bool put(HostValue value) { return place(HeldValue(host_, value)); }

  // `spent`, the parser's text of the string, is let go once converted, so
  // that a long string is not held three times over.
  bool hostString(const std::string& utf8, HostValue* out, std::string* spent = nullptr) {
    std::string bytes;
    std::string why;
    if (!json_form::HostStringBytes(utf8, &bytes, &why)) return refuse(why);
    if (spent != nullptr) std::string().swap(*spent);
    host_.values()->MakeStringValue(bytes.c_str(), out);
    return true;
  }

  // A member's name: a symbol where value text writes it as #name, which
  // a file can store; a string otherwise.
  bool property(const std::string& name, HeldValue* out) {
    if (IsPlainSymbolName(name)) {
      *out = HeldValue(host_, MakeSymbol(host_, name));
      return true;
    }
    return hostString(name, out->slot());
  }

  bool place(HeldValue value) {
    if (frames_.empty()) {
      done_ = std::move(value);
      return true;
    }
    Frame& frame = frames_.back();
    if (frame.object) {
      HeldValue name(host_);
      if (!property(frame.key, &name)) return false;
      host_.lists()->AddProperty(&frame.list.get(), &name.get(), &value.get());
    } else {
      host_.lists()->AppendToList(&frame.list.get(), &value.get());
    }
    ++frame.count;
    return true;
  }

  bool open(bool object) {
    if (frames_.size() + 1 > json_form::kMaxJsonLists) {
      // TooDeep's message, in parts: at the top, and what.
      return failure_.fail("", json_form::TooDeep().substr(sizeof "at the top: " - 1));
    }
    frames_.push_back(Frame{json_form::NewListValue(host_, object), object, 0, {}});
    return true;
  }

  bool close() {
    HeldValue finished = std::move(frames_.back().list);
    frames_.pop_back();
    return place(std::move(finished));
  }

  // The JSON pointer of the value being read.
  std::string pointer() const {
    std::string out;
    for (const Frame& frame : frames_) {
      out += '/';
      if (!frame.object) {
        out += std::to_string(frame.count);
        continue;
      }
      for (char c : frame.key) {
        out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
      }
    }
    return out.empty() ? std::string("the top") : out;
  }

  bool refuse(const std::string& what) { return failure_.fail(pointer(), what); }

  hostsim::Host& host_;
  size_t length_;
  HeldValue done_;
  std::vector<Frame> frames_;
  json_form::JsonFailure failure_;
};

bool ReadPlain(hostsim::Host& host, std::string_view text, HostValue* value, std::string* message,
               JsonProblem* problem) {
  PlainReader reader(host, text.size());
  return json_form::ReadWith(reader, text, value, message, problem);
}

}  // namespace

bool PlainJsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                      std::string* problem) {
  JsonProblem parts;
  return ReadPlain(host, text, value, problem, &parts);
}

bool PlainJsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                      JsonProblem* problem) {
  std::string message;
  return ReadPlain(host, text, value, &message, problem);
}

}  // namespace client
