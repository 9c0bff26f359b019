// A document of the JSON library (an object the stream reader gathered)
// to a Lingo value.
#include "client/forms/json_document_value.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "client/forms/json_kinds.h"
#include "client/forms/json_reading.h"
#include "client/forms/value_access.h"
#include "persist/byte_order.h"
#include "persist/saved_value_format.h"

namespace client::json_form {
namespace {

using nlohmann::json;

// Two digits make a byte, the high one first and in either case: "1F" and "1f" both give 31. Empty
// text succeeds with no bytes. A bad digit leaves the bytes read so far in the vector, so use it
// only after true.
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

// The document to a value, lists with an explicit stack: a level of JSON
// is never a level of recursion.
class FromJson {
 public:
  explicit FromJson(hostsim::Host& host) : host_(host) {}

  // `where` is the pointer of `top`, and `depth` the lists it is in.
  bool run(const json& top, HostValue* out, const std::string& where = "", size_t depth = 0) {
    // The lists already open around top count towards the nesting limit that start checks.
    depth_ = depth;
    HeldValue done(host_);
    if (!start(top, where, &done)) return false;
    // Each turn takes one step in the innermost list. For [1,[2]], 1 is appended, the inner list
    // gets a frame, 2 is appended there, the inner list is popped and appended to the outer one,
    // and the outer one ends in done. A top that is no list leaves the stack empty and skips the
    // loop.
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.items->size()) {
        // The list is moved out before pop_back destroys its frame, so that placeOrFinish finds
        // the enclosing list on top of the stack.
        HeldValue finished = std::move(frame.list);
        frames_.pop_back();
        if (!placeOrFinish(std::move(finished), &done)) return false;
        continue;
      }
      // start may push a frame and so move the others in memory; frame is therefore not touched
      // after that call and is fetched anew each turn. item stays valid, as it refers into the
      // document.
      const std::string at = frame.where + "/" + std::to_string(frame.next);
      const json& item = (*frame.items)[frame.next];
      if (!frame.properties) {
        if (!start(item, at, &done)) return false;
        continue;
      }
      if (!item.is_array() || item.size() != 2) return fail(at, "a pair is [property, value]");
      // A pair is visited twice, first for its property and then for its value, and next moves on
      // only after the second. The halves of pair 3 are named by pointers ending in /3/0 and /3/1.
      const size_t half = frame.haveProperty ? 1 : 0;
      if (!start(item[half], at + "/" + std::to_string(half), &done)) return false;
    }
    *out = done.take();
    // out is written only on success; a failed run leaves it as the caller had it.
    return true;
  }

  const JsonFailure& failure() const { return failure_; }

 private:
  // One list being built. items points into the document, which must therefore outlive the run.
  struct Frame {
    const json* items;  // the entries, or the [property, value] pairs
    bool properties;
    std::string where;  // the pointer of `items`
    HeldValue list;
    size_t next = 0;
    // True between the two halves of a pair, while property waits for its value.
    bool haveProperty = false;
    HeldValue property;
  };

  bool fail(const std::string& where, const std::string& what) {
    return failure_.fail(where, what);
  }

  // Begins a value: a list goes on the stack, anything else is made and
  // placed at once.
  bool start(const json& j, const std::string& where, HeldValue* done) {
    const json* items = nullptr;
    bool properties = false;
    std::string at = where;
    if (j.is_array()) {
      items = &j;
    } else if (j.is_object() && j.size() == 1 && j.contains("proplist")) {
      // The pointer follows the value down into the member, so the first pair's value at the top
      // is /proplist/0/1. With a second member beside it the object goes to make instead.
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
    // The 1 is the list about to open: with depth 3 and two frames it would be the sixth. The test
    // comes before the push, so a list too deep is never made.
    if (depth_ + frames_.size() + 1 > kMaxJsonLists) {
      failure_.message = TooDeep();
      return false;
    }
    frames_.push_back(
        Frame{items, properties, at, NewListValue(host_, properties), 0, false, HeldValue(host_)});
    return true;
  }

  // Puts a finished value into the innermost list, or keeps it as the
  // whole value.
  bool placeOrFinish(HeldValue value, HeldValue* done) {
    // With no list open, the value is the whole document.
    if (frames_.empty()) {
      *done = std::move(value);
      return true;
    }
    Frame& frame = frames_.back();
    if (!frame.properties) {
      host_.lists()->AppendToList(&frame.list.get(), &value.get());
      ++frame.next;
      return true;
    }
    // The first half only waits in the frame. A property that is itself a list also arrives here,
    // once its own frame is popped.
    if (!frame.haveProperty) {
      frame.property = std::move(value);
      frame.haveProperty = true;
      return true;
    }
    host_.lists()->AddProperty(&frame.list.get(), &frame.property.get(), &value.get());
    // Clearing the property and its flag makes the next pair start at its first half again.
    frame.property = HeldValue(host_);
    frame.haveProperty = false;
    ++frame.next;
    return true;
  }

  bool make(const json& j, const std::string& where, HostValue* out) {
    *out = kVoidValue;
    // out is void already, so null has nothing more to do.
    switch (j.type()) {
      case json::value_t::null:
        return true;
      case json::value_t::number_integer:
      case json::value_t::number_unsigned: {
        // The library keeps an integer as signed or unsigned, and each is compared in its own
        // type; read as signed, a huge unsigned number would turn negative and could pass.
        // 2147483647 fits, 2147483648 does not.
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
      default:
        // Arrays never get here, as start opens them as lists; a boolean is the usual case, and
        // only it sets ordinaryJson.
        failure_.parts.ordinaryJson = j.is_boolean();
        return fail(where, std::string("a JSON ") + j.type_name() + " has no Lingo kind");
    }
  }

  // Shared by string values and symbol names; the reason HostStringBytes gives becomes the message
  // at this place.
  bool text(const json& j, const std::string& where, std::string* bytes) {
    if (!j.is_string()) return fail(where, "a string is needed");
    std::string why;
    if (!HostStringBytes(j.get_ref<const std::string&>(), bytes, &why)) return fail(where, why);
    return true;
  }

  // v must have room for n integers. A wrong entry is named by its index, as in /rect/2, and a
  // float such as 1.0 is refused even though it is whole.
  bool numbers(const json& j, size_t n, const std::string& where, int32_t* v) {
    if (!j.is_array() || j.size() != n) {
      return fail(where, "needs an array of " + std::to_string(n) + " integers");
    }
    for (size_t i = 0; i < n; ++i) {
      // The unsigned test is needed beside the signed ones: 18446744073709551615 read as int64_t
      // is -1, which lies within the 32-bit range.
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
    // Anything but a string becomes an empty word, which matches no branch and ends in the refusal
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
        // The order matters: the length is known to be 8 before LoadDouble reads the bytes. Bits
        // that spell an infinity or an ordinary number are refused.
        if (!bits.is_string() || !BytesOfHex(bits.get<std::string>(), &b) || b.size() != 8 ||
            !std::isnan(LoadDouble(b.data()))) {
          return fail(where + "/bits", "needs the 16 hex digits of a NaN");
        }
        number = LoadDouble(b.data());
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
    // The library's parser stores integers from zero up as unsigned, so this test turns away
    // negative numbers and floats too.
    if (!code.is_number_unsigned() || code.get<uint64_t>() > UINT32_MAX) {
      return fail(where + "/type", "needs a type code from 0 to 4294967295");
    }
    const auto type = static_cast<ValueType>(code.get<uint64_t>());
    const format::RecordKind kind = format::KindOf(type);
    if (kind.payload == format::Payload::kUnstorable) {
      if (j.size() != 1) return fail(where, "a type that cannot be stored has no bytes");
      *out = host_.makeOpaque(type);
      return true;
    }
    // Such a kind must be written in its own form; type and bytes are no second way to write it.
    if (JsonKindOf(type) != nullptr) {
      return fail(where, "type " + std::to_string(type) + " has a JSON form of its own");
    }
    std::vector<uint8_t> b;
    // contains comes before at, and is_string before get, because the library throws on a missing
    // member or a wrong type.
    if (j.size() != 2 || !j.contains("bytes") || !j.at("bytes").is_string() ||
        !BytesOfHex(j.at("bytes").get<std::string>(), &b)) {
      return fail(where + "/bytes", "needs the payload's bytes as hex digits");
    }
    // fromPayload reads fixed-size payloads without checking their length, so it must match here.
    // Handle bytes may be of any length, none included.
    if (kind.payload != format::Payload::kHandleBytes && b.size() != kind.fixedSize) {
      return fail(where + "/bytes", "type " + std::to_string(type) + " takes " +
                                        std::to_string(kind.fixedSize) + " bytes");
    }
    if (!fromPayload(kind, b, out)) return fail(where, "the host cannot make the value");
    return true;
  }

  // b must already have the length its kind takes. False means that the host refused the value or
  // that the payload has no case here.
  bool fromPayload(const format::RecordKind& kind, const std::vector<uint8_t>& b, HostValue* out) {
    HostStatus status = kStatusOk;
    switch (kind.payload) {
      case format::Payload::kHandleBytes: {
        HostHandle handle = host_.memory()->NewHandle(static_cast<uint32_t>(b.size()));
        if (handle == nullptr) return false;
        // An empty vector's data may be null, so an empty payload leaves the new handle as it is.
        if (!b.empty()) {
          std::memcpy(host_.memory()->LockHandle(handle), b.data(), b.size());
          host_.memory()->UnlockHandle(handle);
        }
        status = kind.code == format::kHandle5
                     ? host_.mediaValues()->MakeType5ValueFromHandle(handle, out)
                     : host_.mediaValues()->MakeType20ValueFromHandle(handle, out);
        // Once the value is made the handle is left to it; after a refusal nothing else holds it,
        // so it is freed here.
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
        // These bytes are copied as they stand, with no byte order applied, unlike the words
        // above.
        std::memcpy(quad.bytes, b.data(), kind.fixedSize);
        status = host_.longValues()->MakeType18Value(&quad, out);
        break;
      }
      case format::Payload::kDouble:  // type 19
        status = host_.doubleValues()->MakeType19Value(LoadDouble(b.data()), out);
        break;
      case format::Payload::kInt16: {
        // The cast keeps the sign: bytes FF FE load as 65534 and become -2.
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
    // These two come before the one-member test because they may carry a second member, bytes or
    // bits. An empty object fails that test as well.
    if (j.contains("type")) return typed(j, where, out);
    if (j.contains("float")) return floatObject(j, where, out);
    if (j.size() != 1) {
      failure_.parts.ordinaryJson = true;
      return fail(
          where,
          R"(an object is one of {"symbol": ...}, {"point": ...}, {"rect": ...}, {"proplist": ...}, {"float": ...}, {"type": ...})");
    }
    const std::string key = j.begin().key();
    const json& inner = j.begin().value();
    const std::string at = where + "/" + key;
    const JsonKind* form = nullptr;
    for (const JsonKind& kind : kJsonKinds) {
      // A kind without a key has a null pointer here, which must not be compared with a string.
      if (kind.key != nullptr && key == kind.key) form = &kind;
    }
    if (form == nullptr) {
      failure_.parts.ordinaryJson = true;
      return fail(where, "no Lingo kind is written {\"" + key + "\": ...}");
    }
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
        // Two words make a point, as in {"point": [3, 4]}; otherwise all four of v go into a rect.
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
  size_t depth_ = 0;
  // Innermost list last. A failed run leaves its frames here, so each document gets a FromJson of
  // its own.
  std::vector<Frame> frames_;
  JsonFailure failure_;
};

}  // namespace

// where and depth place the document within a larger text: an entry of an open outer list might
// come with "/2" and 1, so that messages and the nesting limit count from the whole text's top.
// problem and parts are written only on failure.
bool DocumentToValue(hostsim::Host& host, const json& document, const std::string& where,
                     size_t depth, HostValue* value, std::string* problem, JsonProblem* parts) {
  FromJson maker(host);
  if (maker.run(document, value, where, depth)) return true;
  *problem = maker.failure().message;
  *parts = maker.failure().parts;
  return false;
}

}  // namespace client::json_form
