// The JSON form's text to a Lingo value, in two readings.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/forms/json_document.h"
#include "client/forms/json_document_value.h"
#include "client/forms/json_kinds.h"
#include "client/forms/json_reading.h"
#include "client/forms/json_value.h"
#include "hostsim/values/held_value.h"
#include "valuetext/double_text.h"

namespace client {
namespace {

using hostsim::HeldValue;
using json_form::JsonFailure;
using json_form::kMaxJsonLists;
using json_form::TooDeep;
using nlohmann::json;

// The second reading of a checked text: each list and property list made
// in the host as the parser meets it, scalars placed at once, and only an
// object that is no {"proplist": ...} gathered into a small document for
// FromJson. The first reading's shape lets each pair and each object be
// judged before its contents, so that the first problem found is the one
// a whole document would show first.
class StreamReader {
 public:
  StreamReader(hostsim::Host& host, const JsonShape& shape)
      : host_(host), shape_(shape), done_(host) {}

  bool null() {
    if (gathering()) return gather(nullptr);
    if (!beginValue()) return false;
    return place(HeldValue(host_));
  }
  bool boolean(bool b) {
    if (gathering()) return gather(b);
    if (!beginValue()) return false;
    failure_.parts.ordinaryJson = true;
    return fail(where_, "a JSON boolean has no Lingo kind");
  }
  bool number_integer(json::number_integer_t n) {
    if (gathering()) return gather(n);
    return integer(n >= INT32_MIN && n <= INT32_MAX, static_cast<int32_t>(n));
  }
  bool number_unsigned(json::number_unsigned_t n) {
    if (gathering()) return gather(n);
    return integer(n <= uint64_t{INT32_MAX}, static_cast<int32_t>(n));
  }
  bool number_float(json::number_float_t, const std::string& text) {
    double number = 0;
    // As the first reading read it, with value text's own reader.
    valuetext::DoubleFromText(text.data(), text.data() + text.size(), number);
    if (gathering()) return gather(number);
    if (!beginValue()) return false;
    HeldValue value(host_);
    host_.values()->MakeFloatValue(number, value.slot());
    return place(std::move(value));
  }
  bool string(std::string& utf8) {
    if (gathering()) return gather(std::move(utf8));
    if (!beginValue()) return false;
    std::string bytes, why;
    if (!json_form::HostStringBytes(utf8, &bytes, &why)) return fail(where_, why);
    std::string().swap(utf8);  // a long text is not kept twice over
    HeldValue value(host_);
    host_.values()->MakeStringValue(bytes.c_str(), value.slot());
    return place(std::move(value));
  }
  bool binary(json::binary_t&) { return false; }  // the first reading refused it

  bool start_object(size_t) {
    const bool form = shape_.proplistForms[objects_++];
    if (gathering()) return gatherOpen(json::object());
    if (!beginValue()) return false;
    if (!form) {
      gatherWhere_ = where_;
      return gatherOpen(json::object());
    }
    frames_.push_back({Kind::kPropForm, where_, HeldValue(host_), 0, HeldValue(host_)});
    return true;
  }
  bool key(std::string& k) {
    if (gathering()) keys_.back() = std::move(k);
    return true;  // else "proplist", a form's one member
  }
  bool end_object() {
    if (gathering()) return gatherClose();
    frames_.pop_back();  // the form's pairs were placed as they closed
    return true;
  }

  bool start_array(size_t) {
    const uint32_t size = shape_.arraySizes[arrays_++];
    if (gathering()) return gatherOpen(json::array());
    if (!frames_.empty() && frames_.back().kind == Kind::kPairs) {
      const std::string at = entryPlace();
      if (size != 2) return fail(at, "a pair is [property, value]");
      frames_.push_back({Kind::kPair, at, HeldValue(host_), 0, HeldValue(host_)});
      return true;
    }
    const bool pairs = !frames_.empty() && frames_.back().kind == Kind::kPropForm;
    if (pairs) {
      where_ = frames_.back().where + "/proplist";
    } else if (!beginValue()) {
      return false;
    }
    if (lists_ + 1 > kMaxJsonLists) {
      failure_.message = TooDeep();
      return false;
    }
    ++lists_;
    frames_.push_back({pairs ? Kind::kPairs : Kind::kList, where_,
                       json_form::NewListValue(host_, pairs), 0, HeldValue(host_)});
    return true;
  }
  bool end_array() {
    if (gathering()) return gatherClose();
    Frame& frame = frames_.back();
    if (frame.kind == Kind::kPair) {
      frames_.pop_back();
      ++frames_.back().next;
      return true;
    }
    --lists_;
    HeldValue finished = std::move(frame.list);
    const bool pairs = frame.kind == Kind::kPairs;
    frames_.pop_back();
    // A form's pairs make the form's value; the form itself ends next.
    if (pairs) return placeAbove(std::move(finished));
    return place(std::move(finished));
  }

  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;  // the first reading took the text
  }

  HostValue take() { return done_.take(); }
  const JsonFailure& failure() const { return failure_; }

 private:
  enum class Kind { kList, kPropForm, kPairs, kPair };
  struct Frame {
    Kind kind;
    std::string where;  // the pointer of the list, object or pair
    HeldValue list;     // of a list, or of the pairs
    size_t next;        // the entries placed; of a pair, its halves
    HeldValue property;
  };

  // The pointer of the next entry of the innermost list or pairs.
  std::string entryPlace() const {
    const Frame& frame = frames_.back();
    return frame.where + "/" + std::to_string(frame.next);
  }

  // A value begins at the place the innermost frame gives it; false where
  // that frame takes no such value (a pair where [property, value] goes,
  // the pairs of a form that are no array).
  bool beginValue() {
    if (frames_.empty()) {
      where_.clear();
      return true;
    }
    const Frame& frame = frames_.back();
    switch (frame.kind) {
      case Kind::kList:
      case Kind::kPair:
        where_ = entryPlace();
        return true;
      case Kind::kPairs:
        return fail(entryPlace(), "a pair is [property, value]");
      case Kind::kPropForm:
      default:
        return fail(frame.where + "/proplist", "the pairs must be an array of [property, value]");
    }
  }

  bool integer(bool fits, int32_t n) {
    if (!beginValue()) return false;
    if (!fits) return fail(where_, "the integer does not fit in 32 bits");
    HostValue value = kVoidValue;
    host_.values()->MakeIntegerValue(n, &value);
    return place(HeldValue(host_, value));
  }

  // A finished value into the innermost list or pair, or kept as the whole.
  bool place(HeldValue value) {
    if (frames_.empty()) {
      done_ = std::move(value);
      return true;
    }
    Frame& frame = frames_.back();
    if (frame.kind == Kind::kList) {
      host_.lists()->AppendToList(&frame.list.get(), &value.get());
      ++frame.next;
      return true;
    }
    // A pair: its property, then its value.
    if (frame.next == 0) {
      frame.property = std::move(value);
      frame.next = 1;
      return true;
    }
    Frame& pairs = frames_[frames_.size() - 2];
    host_.lists()->AddProperty(&pairs.list.get(), &frame.property.get(), &value.get());
    frame.property = HeldValue(host_);
    frame.next = 2;
    return true;
  }

  // The value of the {"proplist": ...} form that is the innermost frame.
  bool placeAbove(HeldValue value) {
    Frame form = std::move(frames_.back());
    frames_.pop_back();
    const bool placed = place(std::move(value));
    frames_.push_back(std::move(form));
    return placed;
  }

  bool fail(const std::string& where, const std::string& what) {
    return failure_.fail(where, what);
  }

  // An object that is no {"proplist": ...}, gathered whole as a document
  // would hold it (a repeated key keeps its last value).
  bool gathering() const { return !gathered_.empty(); }

  bool gather(json value) {
    json& container = *gathered_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
    } else {
      container[keys_.back()] = std::move(value);
    }
    return true;
  }

  bool gatherOpen(json container) {
    json* made = nullptr;
    if (gathered_.empty()) {
      gatherTop_ = std::move(container);
      made = &gatherTop_;
    } else {
      json& outer = *gathered_.back();
      if (outer.is_array()) {
        outer.push_back(std::move(container));
        made = &outer.back();
      } else {
        json& member = outer[keys_.back()];
        member = std::move(container);
        made = &member;
      }
    }
    gathered_.push_back(made);
    keys_.emplace_back();
    return true;
  }

  bool gatherClose() {
    gathered_.pop_back();
    keys_.pop_back();
    if (gathering()) return true;
    HeldValue value(host_);
    if (!json_form::DocumentToValue(host_, gatherTop_, gatherWhere_, lists_, value.slot(),
                                    &failure_.message, &failure_.parts)) {
      return false;
    }
    gatherTop_ = json();
    return place(std::move(value));
  }

  hostsim::Host& host_;
  const JsonShape& shape_;
  size_t arrays_ = 0;  // begun so far, to find each in the shape
  size_t objects_ = 0;
  size_t lists_ = 0;  // lists and property lists open
  HeldValue done_;
  std::vector<Frame> frames_;
  std::string where_;  // of the value being begun
  json gatherTop_;
  std::vector<json*> gathered_;
  std::vector<std::string> keys_;
  std::string gatherWhere_;
  JsonFailure failure_;
};

}  // namespace

bool JsonToValue(hostsim::Host& host, std::string_view text, HostValue* value, std::string* problem,
                 JsonProblem* parts) {
  JsonShape shape;
  if (!ReadJsonShape(text, &shape, problem, parts)) return false;
  StreamReader reader(host, shape);
  return json_form::ReadWith(reader, text, value, problem, parts);
}

bool JsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                 std::string* problem) {
  JsonProblem parts;
  return JsonToValue(host, text, value, problem, &parts);
}

bool JsonToValue(hostsim::Host& host, std::string_view text, HostValue* value,
                 JsonProblem* problem) {
  std::string message;
  return JsonToValue(host, text, value, &message, problem);
}

}  // namespace client
