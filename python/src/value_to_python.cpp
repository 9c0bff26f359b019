/*
 * Turns a host value into Python objects by walking it recursively. ToPython makes a Converter for
 * the one call; convert asks the host for the value's type and picks a branch, and the list
 * branches call convert again for their entries. The symbol cache and the name buffer belong to
 * the Converter, so equal symbols share one Python object inside a call but not across calls.
 * Kinds without a plain Python counterpart go through other, which builds their payload bytes and
 * hands them to the package's type.
 */
#include "python/src/value_to_python.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "hostsim/held_value.h"
#include "persist/saved_value_format.h"
#include "python/src/python_types.h"
#include "python/src/windows1252_text.h"

namespace pystash {
namespace {

namespace py = pybind11;

// Writes the low size bytes of v, most significant first: 0x0102 with size 2 shifts by 8, then by
// 0, and gives 01 02. out needs room for size bytes, and size may be at most 8, the width of v.
void putBe(uint8_t* out, uint64_t v, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
}

class Converter {
 public:
  explicit Converter(hostsim::Host& host) : host_(host), types_(Types()) {}

  py::object convert(const HostValue& value) {
    // The status of GetValueType is not looked at; should the call store nothing, the value comes
    // out as None.
    ValueType type = kTypeVoid;
    host_.values()->GetValueType(&value, &type);
    switch (type) {
      case kTypeVoid:
        return py::none();
      case kTypeInteger:  // the host keeps an integer in the payload
        // The cast gives the payload's low 32 bits a sign, so 0xFFFFFFFF becomes -1.
        return py::int_(static_cast<int32_t>(value.payload));
      case kTypeFloat: {
        double number = 0;
        host_.values()->ValueToFloat(&value, &number);
        return py::float_(number);
      }
      case kTypeString:
        return string(value);
      case kTypeSymbol:
        return symbol(static_cast<HostSymbol>(value.payload));
      case kTypeList:
        return list(value);
      case kTypePropList:
        return propList(value);
      case kTypePoint: {
        HostPoint point{};
        host_.values()->ValueToPoint(&value, &point);
        return types_.point(point.v[0], point.v[1]);
      }
      case kTypeRect: {
        HostRect rect{};
        host_.values()->ValueToRect(&value, &rect);
        return types_.rect(rect.v[0], rect.v[1], rect.v[2], rect.v[3]);
      }
      default:
        return other(value, type);
    }
  }

 private:
  py::object string(const HostValue& value) {
    const char* text = nullptr;
    host_.values()->GetStringPointer(&value, &text);
    // The text is copied up to its first NUL before the pointer goes back to the host; after the
    // release it must not be read. A null pointer gives an empty str.
    py::object out = TextOfBytes(text == nullptr ? std::string_view() : std::string_view(text));
    host_.values()->ReleaseStringPointer(&value);
    return out;
  }

  // One Symbol object for each of the host's symbols in the value.
  py::object symbol(HostSymbol symbol) {
    const auto found = symbols_.find(symbol);
    if (found != symbols_.end()) return found->second;
    // The host cuts a name short to the buffer; a name that fills it may
    // be longer (a file's names have at most 255 bytes).
    for (;;) {
      host_.values()->SymbolToText(symbol, name_.data(), static_cast<int32_t>(name_.size()));
      // At least one byte must stay unused behind the terminator: with 256 bytes a length of 254
      // is accepted, while 255 may be a cut name and is asked for again with 1024. strnlen keeps
      // the search inside the buffer if there is no terminator.
      if (strnlen(name_.data(), name_.size()) + 1 < name_.size()) break;
      name_.resize(name_.size() * 4);
    }
    py::str text = TextOfBytes(name_.data());
    PyObject* made = PyObject_CallOneArg(types_.symbol.ptr(), text.ptr());
    if (made == nullptr) throw py::error_already_set();
    // The call returned a new reference, which is taken over here without counting it again.
    py::object symbolObject = py::reinterpret_steal<py::object>(made);
    symbols_.emplace(symbol, symbolObject);
    return symbolObject;
  }

  py::object list(const HostValue& value) {
    const int32_t count = host_.lists()->CountEntries(&value);
    // The list starts with empty slots that the loop fills. A negative count is taken as 0,
    // because Python refuses to make a list of negative length.
    py::list out(count > 0 ? count : 0);
    for (int32_t i = 1; i <= count; ++i) {
      hostsim::HeldValue entry(host_);
      host_.lists()->GetEntry(&value, i, entry.slot());
      py::object item = convert(entry.get());
      // The host counts entries from 1 and Python from 0. PyList_SET_ITEM takes over the
      // reference, hence release().
      PyList_SET_ITEM(out.ptr(), i - 1, item.release().ptr());
    }
    return out;
  }

  // Keeps the pairs as a list of tuples in the host's order, so a repeated property survives: [#a:
  // 1, #a: 2] gives two pairs, where a dict would keep one.
  py::object propList(const HostValue& value) {
    const int32_t count = host_.lists()->CountEntries(&value);
    py::list pairs(count > 0 ? count : 0);
    for (int32_t i = 1; i <= count; ++i) {
      hostsim::HeldValue property(host_);
      host_.lists()->GetPropertyName(&value, i, property.slot());
      hostsim::HeldValue entry(host_);
      host_.lists()->GetEntry(&value, i, entry.slot());
      py::object key = convert(property.get());
      py::object item = convert(entry.get());
      PyList_SET_ITEM(pairs.ptr(), i - 1, py::make_tuple(key, item).release().ptr());
    }
    // Calling __new__ directly skips __init__, so _pairs has to be set here before the object is
    // handed out.
    py::object made = types_.propList.attr("__new__")(types_.propList);
    made.attr("_pairs") = pairs;
    return made;
  }

  // The payload as the file stores it, handed to the package's type.
  py::object other(const HostValue& value, ValueType type) {
    const format::RecordKind kind = format::KindOf(type);
    // Fixed-size kinds are filled in place through b, so fixedSize must cover what their branch
    // writes, such as 8 bytes for the two words.
    std::string bytes(kind.payload == format::Payload::kUnstorable ? 0 : kind.fixedSize, '\0');
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    switch (kind.payload) {
      case format::Payload::kHandleBytes: {
        HostHandle handle = nullptr;
        const bool lent = type == format::kHandle20;
        if (lent) {
          host_.mediaValues()->GetType20Handle(&value, &handle);
        } else {
          host_.mediaValues()->GetType5Handle(&value, &handle);
        }
        // Dropping the zero bytes first makes a null handle, or a block that cannot be locked,
        // give an empty payload. b must not be used after this.
        bytes.clear();
        if (handle == nullptr) break;
        const uint32_t size = host_.memory()->HandleSize(handle);
        const auto* block = static_cast<const char*>(host_.memory()->LockHandle(handle));
        if (block != nullptr) bytes.assign(block, size);
        host_.memory()->UnlockHandle(handle);
        // Type 5 hands out a copy of its own; type 20 lends its handle.
        if (!lent) host_.memory()->FreeHandle(handle);
        break;
      }
      case format::Payload::kWords: {  // type 11
        HostWordPair pair{};
        host_.miscValues()->GetType11Record(&value, &pair);
        putBe(b, pair.w[0], 4);
        putBe(b + 4, pair.w[1], 4);
        break;
      }
      case format::Payload::kInt16: {
        int16_t number = 0;
        if (type == format::kShort12) host_.miscValues()->GetType12Value(&value, &number);
        if (type == format::kShort16) host_.miscValues()->GetType16Value(&value, &number);
        if (type == format::kShort17) host_.miscValues()->GetType17Value(&value, &number);
        // Negative numbers go out in two's complement: -2 becomes FF FE.
        putBe(b, static_cast<uint16_t>(number), 2);
        break;
      }
      case format::Payload::kHostBytes4: {
        HostQuad quad{};
        host_.longValues()->GetType18Value(&value, &quad);
        // These four bytes are copied in the order the host gives them, not put through putBe like
        // the numbers around them.
        std::memcpy(b, quad.bytes, 4);
        break;
      }
      case format::Payload::kDouble: {  // type 19
        double number = 0;
        host_.doubleValues()->GetType19Value(&value, &number);
        uint64_t bits;
        // Copies the bit pattern without converting the number: 1.0 is written as 3F F0 and six
        // zero bytes.
        std::memcpy(&bits, &number, sizeof bits);
        putBe(b, bits, 8);
        break;
      }
      default:  // a kind the file cannot store: its code alone
        break;
    }
    return types_.otherFromPayload(type, py::bytes(bytes));
  }

  hostsim::Host& host_;
  const PythonTypes& types_;
  // Holds a reference to each Symbol object until the conversion ends.
  std::unordered_map<HostSymbol, py::object> symbols_;
  std::vector<char> name_ = std::vector<char>(256);
};

}  // namespace

// The caller must hold the GIL, since Python objects are made throughout. The Converter is gone
// when this returns; the result keeps its own references.
py::object ToPython(hostsim::Host& host, const HostValue& value) {
  return Converter(host).convert(value);
}

}  // namespace pystash
