#include "python/src/value_to_python.h"

#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "hostsim/held_value.h"
#include "persist/saved_value_format.h"
#include "python/src/held_bytes.h"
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

  // The whole value. Its containers are kept from the garbage collector
  // until it is made: collections that a large value's many new objects
  // set off would otherwise walk all of them again and again. No one else
  // holds them meanwhile; if the making fails they go with it.
  py::object convertAll(const HostValue& value) {
    py::object made = convert(value);
    for (PyObject* o : untracked_) PyObject_GC_Track(o);
    untracked_.clear();
    return made;
  }

  py::object convert(const HostValue& value) {
    ValueType type = kTypeVoid;
    host_.values()->GetValueType(&value, &type);
    switch (type) {
      case kTypeVoid:
        return py::none();
      case kTypeInteger:  // the host keeps an integer in the payload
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
        return tupleOf(types_.point, {point.v[0], point.v[1]});
      }
      case kTypeRect: {
        HostRect rect{};
        host_.values()->ValueToRect(&value, &rect);
        return tupleOf(types_.rect, {rect.v[0], rect.v[1], rect.v[2], rect.v[3]});
      }
      default:
        return other(value, type);
    }
  }

 private:
  // A new instance of one of the package's types with __slots__, its
  // fields unset, made as object.__new__ makes it.
  PyObject* untracked(PyObject* o) {
    if (PyObject_GC_IsTracked(o)) {
      PyObject_GC_UnTrack(o);
      untracked_.push_back(o);
    }
    return o;
  }

  py::object instanceOf(const py::object& type) {
    PyTypeObject* t = TypeOf(type);
    PyObject* made = t->tp_alloc(t, 0);
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(untracked(made));
  }

  // A Point or Rect, a tuple of its type.
  py::object tupleOf(const py::object& type, std::initializer_list<int32_t> numbers) {
    PyTypeObject* t = TypeOf(type);
    PyObject* made = t->tp_alloc(t, static_cast<Py_ssize_t>(numbers.size()));
    if (made == nullptr) throw py::error_already_set();
    py::object tuple = py::reinterpret_steal<py::object>(untracked(made));
    Py_ssize_t i = 0;
    for (const int32_t n : numbers) {
      PyObject* number = PyLong_FromLong(n);
      if (number == nullptr) throw py::error_already_set();
      PyTuple_SET_ITEM(made, i++, number);
    }
    return tuple;
  }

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
      if (strnlen(name_.data(), name_.size()) + 1 < name_.size()) break;
      name_.resize(name_.size() * 4);
    }
    py::str text = TextOfBytes(name_.data());
    py::object symbolObject = instanceOf(types_.symbol);
    SlotOf(symbolObject.ptr(), types_.symbolName) = text.release().ptr();
    symbols_.emplace(symbol, symbolObject);
    return symbolObject;
  }

  py::object list(const HostValue& value) {
    const int32_t count = host_.lists()->CountEntries(&value);
    py::list out(count > 0 ? count : 0);
    untracked(out.ptr());
    for (int32_t i = 1; i <= count; ++i) {
      hostsim::HeldValue entry(host_);
      host_.lists()->GetEntry(&value, i, entry.slot());
      py::object item = convert(entry.get());
      PyList_SET_ITEM(out.ptr(), i - 1, item.release().ptr());
    }
    return out;
  }

  py::object propList(const HostValue& value) {
    const int32_t count = host_.lists()->CountEntries(&value);
    py::list pairs(count > 0 ? count : 0);
    untracked(pairs.ptr());
    for (int32_t i = 1; i <= count; ++i) {
      hostsim::HeldValue property(host_);
      host_.lists()->GetPropertyName(&value, i, property.slot());
      hostsim::HeldValue entry(host_);
      host_.lists()->GetEntry(&value, i, entry.slot());
      py::object key = convert(property.get());
      py::object item = convert(entry.get());
      PyObject* pair = PyTuple_New(2);
      if (pair == nullptr) throw py::error_already_set();
      PyTuple_SET_ITEM(pair, 0, key.release().ptr());
      PyTuple_SET_ITEM(pair, 1, item.release().ptr());
      PyList_SET_ITEM(pairs.ptr(), i - 1, untracked(pair));
    }
    py::object made = instanceOf(types_.propList);
    SlotOf(made.ptr(), types_.propListPairs) = pairs.release().ptr();
    Py_INCREF(Py_None);  // its index is made when first looked up
    SlotOf(made.ptr(), types_.propListIndex) = Py_None;
    return made;
  }

  // A Handle5 or Handle20 holding a bytes object made from the handle's
  // block, copied once (with the GIL released for a large one).
  py::object handle(const HostValue& value, ValueType type) {
    HostHandle handle = nullptr;
    const bool lent = type == format::kHandle20;
    if (lent) {
      host_.mediaValues()->GetType20Handle(&value, &handle);
    } else {
      host_.mediaValues()->GetType5Handle(&value, &handle);
    }
    py::object made = instanceOf(lent ? types_.handle20 : types_.handle5);
    const void* block = handle == nullptr ? nullptr : host_.memory()->LockHandle(handle);
    const uint32_t size = block == nullptr ? 0 : host_.memory()->HandleSize(handle);
    PyObject* bytes = PyBytes_FromStringAndSize(nullptr, size);
    if (bytes != nullptr && size >= 256 * 1024) {
      py::gil_scoped_release unlocked;
      std::memcpy(PyBytes_AS_STRING(bytes), block, size);
    } else if (bytes != nullptr && size > 0) {
      std::memcpy(PyBytes_AS_STRING(bytes), block, size);
    }
    if (handle != nullptr) {
      host_.memory()->UnlockHandle(handle);
      // Type 5 hands out a copy of its own; type 20 lends its handle.
      if (!lent) host_.memory()->FreeHandle(handle);
    }
    if (bytes == nullptr) throw py::error_already_set();
    reinterpret_cast<HeldBytes*>(made.ptr())->data = bytes;
    return made;
  }

  // The payload as the file stores it, handed to the package's type.
  py::object other(const HostValue& value, ValueType type) {
    const format::RecordKind kind = format::KindOf(type);
    std::string bytes(kind.payload == format::Payload::kUnstorable ? 0 : kind.fixedSize, '\0');
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    switch (kind.payload) {
      case format::Payload::kHandleBytes:
        return handle(value, type);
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
        putBe(b, static_cast<uint16_t>(number), 2);
        break;
      }
      case format::Payload::kHostBytes4: {
        HostQuad quad{};
        host_.longValues()->GetType18Value(&value, &quad);
        std::memcpy(b, quad.bytes, 4);
        break;
      }
      case format::Payload::kDouble: {  // type 19
        double number = 0;
        host_.doubleValues()->GetType19Value(&value, &number);
        uint64_t bits;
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
  std::unordered_map<HostSymbol, py::object> symbols_;
  std::vector<char> name_ = std::vector<char>(256);
  std::vector<PyObject*> untracked_;  // borrowed: each is in the value made
};

}  // namespace

py::object ToPython(hostsim::Host& host, const HostValue& value) {
  return Converter(host).convertAll(value);
}

}  // namespace pystash
