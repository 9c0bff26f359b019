#include "client/forms/json_document.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "valuetext/double_text.h"

namespace client {
namespace {

using nlohmann::json;

// JSON text checked and its shape noted, keeping the place of the value
// being read so that a number out of range and text that is not JSON name
// it; a number that no 64-bit float holds is refused as value text refuses
// it.
class ShapeReader {
 public:
  bool null() { return put(); }
  bool boolean(bool) { return put(); }
  bool number_integer(json::number_integer_t) { return put(); }
  bool number_unsigned(json::number_unsigned_t) { return put(); }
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
    return put();
  }
  bool string(std::string&) { return put(); }
  bool binary(json::binary_t&) { return refuse("binary data has no Lingo kind"); }
  bool start_object(size_t) {
    put();
    shape_->proplistForms.push_back(false);
    open_.push_back({false, 0, shape_->proplistForms.size() - 1, false, false});
    places_.emplace_back();
    return true;
  }
  bool key(std::string& k) {
    Open& object = open_.back();
    // As a document keeps the last of a repeated key, the members are
    // counted by their distinct names.
    bool repeated = false;
    if (k == "proplist") {
      repeated = object.hasProplist;
      object.hasProplist = true;
    }
    if (!repeated) ++object.count;
    if (repeated) object.repeatedKey = true;
    places_.back() = k;
    return true;
  }
  bool end_object() {
    const Open& object = open_.back();
    shape_->proplistForms[object.ordinal] =
        object.hasProplist && object.count == 1 && !object.repeatedKey;
    return close();
  }
  bool start_array(size_t) {
    put();
    shape_->arraySizes.push_back(0);
    open_.push_back({true, 0, shape_->arraySizes.size() - 1, false, false});
    places_.emplace_back();
    return true;
  }
  bool end_array() {
    const Open& array = open_.back();
    shape_->arraySizes[array.ordinal] = static_cast<uint32_t>(array.count);
    return close();
  }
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

  ShapeReader(size_t length, JsonShape* shape) : length_(length), shape_(shape) {}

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
      if (open_[i].array) {
        // An outer array holds the open value already.
        const size_t size = open_[i].count;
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

  // A value begins: an array's entries are counted.
  bool put() {
    if (!open_.empty() && open_.back().array) ++open_.back().count;
    return true;
  }

  bool close() {
    open_.pop_back();
    places_.pop_back();
    return true;
  }

  struct Open {
    bool array;
    size_t count;    // an array's entries, an object's distinct members
    size_t ordinal;  // in the shape's list of arrays or of objects
    // Of an object: "proplist" seen, and seen more than once.
    bool hasProplist;
    bool repeatedKey;
  };

  size_t length_;
  JsonShape* shape_;
  std::vector<Open> open_;           // the arrays and objects being read
  std::vector<std::string> places_;  // of each object, the key being read
  std::string problem_;
  std::string what_;
  std::string where_;
  std::optional<size_t> offset_;
};

}  // namespace

bool ReadJsonShape(std::string_view text, JsonShape* shape, std::string* problem,
                   JsonProblem* parts) {
  ShapeReader reader(text.size(), shape);
  // The parser keeps its own stack of the open arrays and objects: no
  // recursion, however deep the text.
  if (!json::sax_parse(text.begin(), text.end(), &reader)) {
    *problem = reader.problem();
    *parts = reader.parts();
    return false;
  }
  return true;
}

}  // namespace client
