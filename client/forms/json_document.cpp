#include "client/forms/json_document.h"

#include <optional>
#include <system_error>
#include <vector>

#include "valuetext/double_text.h"

namespace client {
namespace {

using nlohmann::json;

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
        out += std::to_string(i + 1 < open_.size() ? size - 1 : size);
        continue;
      }
      for (char c : places_[i]) {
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

}  // namespace

bool ReadJsonDocument(std::string_view text, json* document, std::string* problem,
                      JsonProblem* parts) {
  DocumentReader reader(text.size());
  // The parser keeps its own stack of the open arrays and objects: no
  // recursion, however deep the text.
  if (!json::sax_parse(text.begin(), text.end(), &reader)) {
    *problem = reader.problem();
    *parts = reader.parts();
    return false;
  }
  *document = std::move(reader.document());
  return true;
}

}  // namespace client
