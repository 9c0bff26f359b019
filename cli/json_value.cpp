/*
 * Turns host values into JSON and JSON back into host values. valueToJson switches on a value's
 * kind, recurses through list entries and leaves the less common kinds to otherJson, which writes
 * their payload as big-endian hex. In the other direction FromJson::make picks a builder by JSON
 * type, and the list builders call make again with a longer place string, so that a failure can
 * name where it lies. HeldValue owns what is half built, so an early return gives it back to the
 * host. The two directions mirror each other: a change to one form needs its counterpart.
 */
#include "cli/json_value.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "cli/value_access.h"
#include "hostsim/windows1252.h"

namespace cli {
namespace {

using nlohmann::json;

// Counts calls of make, not JSON brackets: a proplist is one level here although its object, its
// array and its pair are three levels of JSON.
constexpr int kMaxJsonNesting = 2000;

// Writes two lowercase digits for each byte, so 0x0a gives "0a" and no bytes give an empty text.
// The buffer has room for the two digits and the terminating zero.
std::string hexOf(const uint8_t* bytes, size_t size) {
  std::string out;
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    out += digits;
  }
  return out;
}

// The reverse of hexOf, but it takes capital digits too. An odd number of digits fails before the
// output is touched; a bad digit fails midway and leaves the bytes read so far, so callers use the
// output only after true. An empty text is valid and gives no bytes.
bool bytesOfHex(const std::string& hex, std::vector<uint8_t>* bytes) {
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
      // The first digit ends up as the high half: "a5" goes from 0 to 10, then to 10 * 16 + 5 =
      // 165.
      byte = byte * 16 + static_cast<unsigned>(digit);
    }
    bytes->push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

// Writes the low `size` bytes of v, highest first, whatever the byte order of the machine. With
// size 2, 0x0102 is shifted by 8 and then by 0, giving 01 02.
void putBe(uint8_t* out, uint64_t v, int size) {
  for (int i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
}

// The reverse of putBe for sizes up to 8; the caller must have checked that `size` bytes are
// there. The bytes 01 02 give 0x01, then 0x0102 = 258.
uint64_t getBe(const uint8_t* in, int size) {
  uint64_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | in[i];
  return v;
}

// Copies the bits instead of converting the number, so the sign of zero and the payload of a NaN
// survive.
uint64_t bitsOf(double number) {
  uint64_t bits;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}

double doubleOfBits(uint64_t bits) {
  double number;
  std::memcpy(&number, &bits, sizeof number);
  return number;
}

// JSON has no notation for infinities and NaN, so these become objects. A NaN also carries its
// bits, since NaNs with different payloads would otherwise all read back as the same one.
json floatJson(double number) {
  if (std::isfinite(number)) return number;
  if (std::isinf(number)) return {{"float", number > 0 ? "inf" : "-inf"}};
  uint8_t b[8];
  putBe(b, bitsOf(number), 8);
  return {{"float", "nan"}, {"bits", hexOf(b, 8)}};
}

// Writes a payload in the layout that FromJson::typed reads back; the byte counts in the two
// functions must agree. A kind without a case here gets its type code alone, with no "bytes" key.
json otherJson(hostsim::Host& host, const HostValue& value, ValueType type) {
  uint8_t b[8] = {};
  std::string bytes;
  switch (type) {
    case kTypeHandle5:
    case kTypeHandle20: {
      HostHandle handle = nullptr;
      if (type == kTypeHandle5) {
        host.mediaValues()->GetType5Handle(&value, &handle);
      } else {
        host.mediaValues()->GetType20Handle(&value, &handle);
      }
      // With no handle or no block, `bytes` stays empty and the result is the same as for a block
      // of size 0.
      if (handle != nullptr) {
        const uint32_t size = host.memory()->HandleSize(handle);
        const auto* block = static_cast<const uint8_t*>(host.memory()->LockHandle(handle));
        if (block != nullptr) bytes = hexOf(block, size);
        host.memory()->UnlockHandle(handle);
        // Type 5 hands out a copy of its own; type 20 lends its handle.
        if (type == kTypeHandle5) host.memory()->FreeHandle(handle);
      }
      break;
    }
    case kTypePair11: {
      HostWordPair pair{};
      host.miscValues()->GetType11Record(&value, &pair);
      // The first word comes first, each in four bytes: the pair 1, 2 gives "0000000100000002".
      putBe(b, pair.w[0], 4);
      putBe(b + 4, pair.w[1], 4);
      bytes = hexOf(b, 8);
      break;
    }
    case kTypeShort12:
    case kTypeShort16:
    case kTypeShort17: {
      int16_t number = 0;
      if (type == kTypeShort12) host.miscValues()->GetType12Value(&value, &number);
      if (type == kTypeShort16) host.miscValues()->GetType16Value(&value, &number);
      if (type == kTypeShort17) host.miscValues()->GetType17Value(&value, &number);
      // Negative numbers go out in two's complement: -2 becomes 0xfffe and is written as "fffe".
      putBe(b, static_cast<uint16_t>(number), 2);
      bytes = hexOf(b, 2);
      break;
    }
    case kTypeQuad18: {
      HostQuad quad{};
      host.longValues()->GetType18Value(&value, &quad);
      bytes = hexOf(quad.bytes, 4);
      break;
    }
    case kTypeDouble19: {
      double number = 0;
      host.doubleValues()->GetType19Value(&value, &number);
      putBe(b, bitsOf(number), 8);
      bytes = hexOf(b, 8);
      break;
    }
    // Returns without "bytes", and typed in turn refuses that key for a kind that cannot be
    // stored.
    default:
      return {{"type", type}};
  }
  return {{"type", type}, {"bytes", bytes}};
}

// Builds one host value from JSON by recursion. Each builder returns true with the value in `out`,
// or false with problem_ set, and callers pass a false straight up, so the message is that of the
// innermost failure.
class FromJson {
 public:
  explicit FromJson(hostsim::Host& host) : host_(host) {}

  // `where` is the place of j as a JSON pointer, empty for the whole document. `out` is
  // overwritten with VOID without a release, so it must not hold a reference on entry;
  // HeldValue::slot gives such a place. JSON null needs no more than that VOID.
  bool make(const json& j, const std::string& where, HostValue* out) {
    *out = kVoidValue;
    // Each level of JSON is a level of recursion here: bound it well below
    // what the stack holds, and well above what the file takes, so that a
    // value nested too deep for the file is still refused by the module
    // with the limit named.
    struct Level {
      // A reference to the maker's depth_, so the destructor lowers the count on whichever return
      // leaves make, failures included.
      int& depth;
      explicit Level(int& d) : depth(++d) {}
      ~Level() { --depth; }
    } level(depth_);
    // The top value is level 1, so the first value refused is one at level 2001.
    if (depth_ > kMaxJsonNesting) {  // the place would be thousands of steps long
      problem_ = "the top: arrays nested more than " + std::to_string(kMaxJsonNesting) +
                 " levels deep; a file takes lists nested at most 1,000 levels deep";
      return false;
    }
    switch (j.type()) {
      case json::value_t::null:
        return true;
      case json::value_t::number_integer:
      case json::value_t::number_unsigned: {
        // An unsigned number is compared as unsigned first: above the int64 range it would turn
        // negative when read as int64_t and could seem to fit. 2147483647 passes and 2147483648
        // fails, while -2147483648 still passes on the signed side.
        const bool fits = j.is_number_unsigned()
                              ? j.get<uint64_t>() <= uint64_t{INT32_MAX}
                              : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
        if (!fits) return fail(where, "the integer does not fit in 32 bits");
        host_.values()->MakeIntegerValue(static_cast<int32_t>(j.get<int64_t>()), out);
        return true;
      }
      // nlohmann's parser gives this type to a number with a point or an exponent, so 1.0 makes a
      // Lingo float and 1 an integer.
      case json::value_t::number_float:
        host_.values()->MakeFloatValue(j.get<double>(), out);
        return true;
      case json::value_t::string: {
        std::string bytes;
        if (!text(j, where, &bytes)) return false;
        host_.values()->MakeStringValue(bytes.c_str(), out);
        return true;
      }
      case json::value_t::array:
        return list(j, where, out);
      case json::value_t::object:
        return object(j, where, out);
      default:
        return fail(where, std::string("a JSON ") + j.type_name() + " has no Lingo kind");
    }
  }

  const std::string& problem() const { return problem_; }

 private:
  // Returns false in every case so that callers can write `return fail(...)`. An empty place is
  // shown as "the top", since an empty JSON pointer would print as nothing.
  bool fail(const std::string& where, const std::string& what) {
    problem_ = (where.empty() ? std::string("the top") : where) + ": " + what;
    return false;
  }

  // Turns a JSON string into the bytes the host keeps, for strings and symbol names alike. It
  // fails on a JSON value of another type, on text that utf8ToWindows1252 refuses and on a zero
  // byte, at which c_str() text would be cut short.
  bool text(const json& j, const std::string& where, std::string* bytes) {
    if (!j.is_string()) return fail(where, "a string is needed");
    std::string why;
    const std::string& utf8 = j.get_ref<const std::string&>();
    if (!hostsim::utf8ToWindows1252(utf8, bytes, &why)) return fail(where, why);
    // The host makes strings from zero-terminated text.
    if (bytes->find('\0') != std::string::npos) return fail(where, "a string cannot hold \\u0000");
    return true;
  }

  // Fills a list that HeldValue owns and hands it over only once every entry is made. If entry 2
  // of the top array fails, the place is "/2", `out` stays VOID and the unfinished list is
  // released.
  bool list(const json& j, const std::string& where, HostValue* out) {
    HeldValue list(host_);
    host_.lists()->NewList(list.slot());
    for (size_t i = 0; i < j.size(); ++i) {
      // Declared inside the loop, so that each turn gives back its own reference to the entry
      // after the append.
      HeldValue entry(host_);
      if (!make(j[i], where + "/" + std::to_string(i), entry.slot())) return false;
      host_.lists()->AppendToList(&list.get(), &entry.get());
    }
    *out = list.take();
    return true;
  }

  // Works on an array of two-element arrays because a JSON object could hold neither repeated
  // properties nor properties that are not strings. Pairs are added in their order with no check
  // for repeats. In a top-level property list the value of the third pair has the place
  // "/proplist/2/1".
  bool propList(const json& pairs, const std::string& where, HostValue* out) {
    if (!pairs.is_array()) return fail(where, "the pairs must be an array of [property, value]");
    HeldValue list(host_);
    host_.lists()->NewPropertyList(list.slot());
    for (size_t i = 0; i < pairs.size(); ++i) {
      const std::string at = where + "/" + std::to_string(i);
      if (!pairs[i].is_array() || pairs[i].size() != 2)
        return fail(at, "a pair is [property, value]");
      // Two separate holders, so a property already made is released when its value turns out to
      // be bad.
      HeldValue property(host_), entry(host_);
      if (!make(pairs[i][0], at + "/0", property.slot())) return false;
      if (!make(pairs[i][1], at + "/1", entry.slot())) return false;
      host_.lists()->AddProperty(&list.get(), &property.get(), &entry.get());
    }
    *out = list.take();
    return true;
  }

  // Reads the coordinates of a point or a rect. `v` must have room for n numbers; on failure it
  // may be partly filled, and the callers then make no value from it.
  bool numbers(const json& j, size_t n, const std::string& where, int32_t* v) {
    if (!j.is_array() || j.size() != n) {
      return fail(where, "needs an array of " + std::to_string(n) + " integers");
    }
    for (size_t i = 0; i < n; ++i) {
      // The last test catches what the first two miss: 18446744073709551615 read as int64_t is -1,
      // which lies within the 32-bit range. Floats are refused even when whole, so 1.0 is not
      // taken for 1.
      if (!j[i].is_number_integer() || j[i].get<int64_t>() < INT32_MIN ||
          j[i].get<int64_t>() > INT32_MAX ||
          (j[i].is_number_unsigned() && j[i].get<uint64_t>() > INT32_MAX)) {
        return fail(where + "/" + std::to_string(i), "needs a 32-bit integer");
      }
      v[i] = static_cast<int32_t>(j[i].get<int64_t>());
    }
    return true;
  }

  // Expects the caller to have checked that "float" is present, since operator[] on a const object
  // must not be given a missing key. The size tests refuse extra keys, so {"float": "inf", "bits":
  // ...} is an error and not silently shortened.
  bool floatObject(const json& j, const std::string& where, HostValue* out) {
    const std::string name = j["float"].is_string() ? j["float"].get<std::string>() : "";
    double number = 0;
    if (name == "inf" && j.size() == 1) {
      number = std::numeric_limits<double>::infinity();
    } else if (name == "-inf" && j.size() == 1) {
      number = -std::numeric_limits<double>::infinity();
    } else if (name == "nan" && (j.size() == 1 || (j.size() == 2 && j.contains("bits")))) {
      // Used when no bits are given; with bits, the exact pattern replaces it below.
      number = std::numeric_limits<double>::quiet_NaN();
      if (j.contains("bits")) {
        std::vector<uint8_t> b;
        // The order matters: the length is tested before getBe reads 8 bytes. The NaN test then
        // refuses patterns of other numbers: "7ff0000000000000" is infinity and fails,
        // "7ff8000000000001" is a NaN and keeps its last bit.
        if (!j["bits"].is_string() || !bytesOfHex(j["bits"].get<std::string>(), &b) ||
            b.size() != 8 || !std::isnan(doubleOfBits(getBe(b.data(), 8)))) {
          return fail(where + "/bits", "needs the 16 hex digits of a NaN");
        }
        number = doubleOfBits(getBe(b.data(), 8));
      }
    } else {
      return fail(
          where,
          R"(a float object is {"float": "inf"}, {"float": "-inf"} or {"float": "nan", "bits": "HEX"})");
    }
    host_.values()->MakeFloatValue(number, out);
    return true;
  }

  // Builds a value from its type code and, for a kind that can be stored, its payload bytes. The
  // caller must have checked that "type" is present. Codes fall into three groups: storable ones
  // need "bytes", opaque ones must not have them, and the rest are refused because they have a
  // JSON form of their own.
  bool typed(const json& j, const std::string& where, HostValue* out) {
    // A negative or fractional code is not an unsigned number and fails here. The upper bound
    // comes before the cast to ValueType, which could otherwise turn a large number into some
    // other code.
    if (!j["type"].is_number_unsigned() || j["type"].get<uint64_t>() > UINT32_MAX) {
      return fail(where + "/type", "needs a type code from 0 to 4294967295");
    }
    const auto type = static_cast<ValueType>(j["type"].get<uint64_t>());
    const bool storable = type == kTypeHandle5 || type == kTypeHandle20 || type == kTypePair11 ||
                          type == kTypeShort12 || type == kTypeShort16 || type == kTypeShort17 ||
                          type == kTypeQuad18 || type == kTypeDouble19;
    if (!storable) {
      // Codes above the last known one count as opaque too, so a value of a kind this program does
      // not know can still be made.
      const bool opaque = type == kTypeOpaque4 || type == kTypeOpaque13 || type == kTypeOpaque14 ||
                          type == kTypeOpaque15 || type > kTypeLastKnown;
      if (!opaque)
        return fail(where, "type " + std::to_string(type) + " has a JSON form of its own");
      if (j.size() != 1) return fail(where, "a type that cannot be stored has no bytes");
      *out = host_.makeOpaque(type);
      return true;
    }
    std::vector<uint8_t> b;
    // Exactly two keys, "type" and "bytes"; a misspelt or additional key is an error. An empty
    // "bytes" text passes here and is judged by the length test that follows.
    if (j.size() != 2 || !j.contains("bytes") || !j["bytes"].is_string() ||
        !bytesOfHex(j["bytes"].get<std::string>(), &b)) {
      return fail(where + "/bytes", "needs the payload's bytes as hex digits");
    }
    // The handle kinds take a payload of any length, so their wanted size is the size given and
    // the test cannot fail for them. The three 16-bit kinds are the remaining case, with 2 bytes.
    const size_t want = type == kTypePair11 || type == kTypeDouble19    ? 8
                        : type == kTypeQuad18                           ? 4
                        : type == kTypeHandle5 || type == kTypeHandle20 ? b.size()
                                                                        : 2;
    if (b.size() != want) {
      return fail(where + "/bytes",
                  "type " + std::to_string(type) + " takes " + std::to_string(want) + " bytes");
    }
    HostStatus status = kStatusOk;
    if (type == kTypeHandle5 || type == kTypeHandle20) {
      HostHandle handle = host_.memory()->NewHandle(static_cast<uint32_t>(b.size()));
      if (handle == nullptr) return fail(where, "the host has no memory for the bytes");
      // An empty payload still gets a handle of size 0, but nothing is copied: data() of an empty
      // vector may be null, which memcpy must not be given.
      if (!b.empty()) {
        std::memcpy(host_.memory()->LockHandle(handle), b.data(), b.size());
        host_.memory()->UnlockHandle(handle);
      }
      status = type == kTypeHandle5 ? host_.mediaValues()->MakeType5ValueFromHandle(handle, out)
                                    : host_.mediaValues()->MakeType20ValueFromHandle(handle, out);
      // Frees the handle only when no value was made from it; after a success it is left alone.
      if (status != kStatusOk) host_.memory()->FreeHandle(handle);
    } else if (type == kTypePair11) {
      const HostWordPair pair = {{static_cast<uint32_t>(getBe(b.data(), 4)),
                                  static_cast<uint32_t>(getBe(b.data() + 4, 4))}};
      status = host_.miscValues()->MakeType11Value(&pair, out);
    } else if (type == kTypeQuad18) {
      HostQuad quad;
      std::memcpy(quad.bytes, b.data(), 4);
      status = host_.longValues()->MakeType18Value(&quad, out);
    } else if (type == kTypeDouble19) {
      status = host_.doubleValues()->MakeType19Value(doubleOfBits(getBe(b.data(), 8)), out);
    } else {
      // The inverse of the cast in otherJson: the bytes ff fe give 65534, which becomes -2 as
      // int16_t.
      const auto number = static_cast<int16_t>(getBe(b.data(), 2));
      status = type == kTypeShort12   ? host_.miscValues()->MakeType12Value(&number, out)
               : type == kTypeShort16 ? host_.miscValues()->MakeType16Value(&number, out)
                                      : host_.miscValues()->MakeType17Value(&number, out);
    }
    if (status != kStatusOk) return fail(where, "the host cannot make the value");
    return true;
  }

  // "type" is looked for first, then "float", because those forms may have a second key; all
  // others have exactly one. An object with both "type" and "float" therefore goes to typed, which
  // refuses it.
  bool object(const json& j, const std::string& where, HostValue* out) {
    if (j.contains("type")) return typed(j, where, out);
    if (j.contains("float")) return floatObject(j, where, out);
    // Also refuses the empty object, so begin() below refers to a real entry.
    if (j.size() != 1) {
      return fail(
          where,
          R"(an object is one of {"symbol": ...}, {"point": ...}, {"rect": ...}, {"proplist": ...}, {"float": ...}, {"type": ...})");
    }
    const std::string key = j.begin().key();
    const json& inner = j.begin().value();
    // The key is part of the place, so a bad y in a top-level point is reported at "/point/1".
    const std::string at = where + "/" + key;
    if (key == "symbol") {
      std::string name;
      if (!text(inner, at, &name)) return false;
      *out = makeSymbol(host_, name);
      return true;
    }
    if (key == "point") {
      HostPoint point;
      if (!numbers(inner, 2, at, point.v)) return false;
      host_.values()->MakePointValue(&point, out);
      return true;
    }
    if (key == "rect") {
      HostRect rect;
      if (!numbers(inner, 4, at, rect.v)) return false;
      host_.values()->MakeRectValue(&rect, out);
      return true;
    }
    if (key == "proplist") return propList(inner, at, out);
    return fail(where, "no Lingo kind is written {\"" + key + "\": ...}");
  }

  hostsim::Host& host_;
  // Set by a failure and meaningful only after make has returned false.
  std::string problem_;
  // The number of make calls now running; back at 0 when the outermost one returns.
  int depth_ = 0;
};

}  // namespace

// Takes no ownership: `value` stays with the caller, and the references got for entries are
// released as the recursion returns. The forms written here are those that FromJson reads.
json valueToJson(hostsim::Host& host, const HostValue& value) {
  const ValueType type = typeOf(host, value);
  switch (type) {
    case kTypeVoid:
      return nullptr;
    case kTypeInteger:
      return static_cast<int32_t>(value.payload);  // the host keeps integers in the payload
    case kTypeFloat: {
      double number = 0;
      host.values()->ValueToFloat(&value, &number);
      return floatJson(number);
    }
    case kTypeString:
      return hostsim::windows1252ToUtf8(host.stringOf(value).value_or(""));
    case kTypeSymbol:
      return {{"symbol", hostsim::windows1252ToUtf8(symbolName(host, symbolOf(value)))}};
    case kTypePoint: {
      HostPoint point{};
      host.values()->ValueToPoint(&value, &point);
      // The nested braces become an object with one key, and the inner pair of integers an array:
      // a point 3, 4 gives {"point": [3, 4]}.
      return {{"point", {point.v[0], point.v[1]}}};
    }
    case kTypeRect: {
      HostRect rect{};
      host.values()->ValueToRect(&value, &rect);
      return {{"rect", {rect.v[0], rect.v[1], rect.v[2], rect.v[3]}}};
    }
    case kTypeList:
    case kTypePropList: {
      // An explicit empty array, since a default json is null and an empty list would then read
      // back as VOID.
      json entries = json::array();
      const int32_t n = entryCount(host, value);
      // The host counts list positions from 1, so the last one is n itself.
      for (int32_t i = 1; i <= n; ++i) {
        HeldValue entry(host);
        *entry.slot() = entryAt(host, value, i);
        if (type == kTypeList) {
          entries.push_back(valueToJson(host, entry.get()));
          continue;
        }
        HeldValue property(host);
        *property.slot() = propertyAt(host, value, i);
        // json::array is needed because nlohmann turns a braced list of two-element arrays that
        // begin with strings into an object: the property ["a", 1] with the value ["b", 2] would
        // become {"a": 1, "b": 2}.
        entries.push_back(
            json::array({valueToJson(host, property.get()), valueToJson(host, entry.get())}));
      }
      if (type == kTypeList) return entries;
      return {{"proplist", std::move(entries)}};
    }
    default:
      return otherJson(host, value, type);
  }
}

// A fresh maker for each call starts with depth 0 and no problem. `value` must not hold a
// reference on entry, as make overwrites it; `problem` is written only on failure.
bool jsonToValue(hostsim::Host& host, const nlohmann::json& json, HostValue* value,
                 std::string* problem) {
  FromJson maker(host);
  if (maker.make(json, "", value)) return true;
  *problem = maker.problem();
  return false;
}

}  // namespace cli
