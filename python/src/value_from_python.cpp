/*
 * Walks a Python object depth first and builds the matching host value. The builder picks a branch
 * by type; the two container methods call back into it for their entries and add each finished
 * entry to the host's list, and the remaining host kinds are decoded from their payload bytes. The
 * nesting depth travels down as an argument, while the set of open containers is shared by the
 * whole walk. The first unsuitable object ends the walk with a Python exception, so the caller
 * must hold the interpreter lock throughout.
 */
#include "python/src/value_from_python.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "persist/saved_value_format.h"
#include "python/src/python_types.h"
#include "python/src/windows1252_text.h"

namespace pystash {
namespace {

namespace py = pybind11;

// Lists nested one level past the file's limit still reach the module,
// which refuses them naming the limit; nothing deeper is built.
constexpr int kMaxBuiltLists = static_cast<int>(format::kMaxNesting) + 1;

// Reads the most significant byte first, whatever the machine's own order: the bytes 01 02 give (1
// << 8) | 2 = 258. A size above 8 would shift the leading bytes out of the result.
uint64_t getBe(const uint8_t* in, uint32_t size) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < size; ++i) v = (v << 8) | in[i];
  return v;
}

std::string typeName(py::handle object) {
  return py::str(py::type::handle_of(object).attr("__qualname__"));
}

[[noreturn]] void overflow(py::handle number, const std::string& what) {
  const std::string text = "int " + std::string(py::str(py::repr(number))) + " " + what;
  PyErr_SetString(PyExc_OverflowError, text.c_str());
  throw py::error_already_set();
}

// True and False pass as well, since PyLong_Check accepts them: a point made of True and 0 is
// stored as 1 and 0.
int32_t int32Of(py::handle number, const char* what) {
  if (!PyLong_Check(number.ptr())) {
    throw py::type_error(std::string(what) + " must be an int, not " + typeName(number));
  }
  int overflowed = 0;
  const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflowed);
  // Both tests are needed. 2147483648 fits in a long long and fails the range, but 2**70 comes
  // back as -1 with overflowed set, which the range alone would let through.
  if (overflowed != 0 || n < INT32_MIN || n > INT32_MAX) {
    overflow(number, std::string("does not fit in 32 bits (") + what +
                         " is from -2147483648 to 2147483647)");
  }
  return static_cast<int32_t>(n);
}

class Builder {
 public:
  explicit Builder(hostsim::Host& host) : host_(host), types_(Types()) {}

  // The value of `object` into *out (a reference of its own).
  void make(py::handle object, int lists, hostsim::HeldValue* out) {
    // The order of the tests matters. bool is a subclass of int, and Point and Rect are named
    // tuples, so each has to be met before the wider test that would also accept it.
    PyObject* o = object.ptr();
    PyTypeObject* type = Py_TYPE(o);
    if (o == Py_None) {
      *out->slot() = kVoidValue;
    } else if (PyBool_Check(o)) {  // Lingo's TRUE and FALSE are the integers 1 and 0
      host_.values()->MakeIntegerValue(o == Py_True ? 1 : 0, out->slot());
    } else if (PyLong_Check(o)) {
      host_.values()->MakeIntegerValue(int32Of(object, "a Lingo integer"), out->slot());
    } else if (PyFloat_Check(o)) {
      host_.values()->MakeFloatValue(PyFloat_AS_DOUBLE(o), out->slot());
    } else if (PyUnicode_Check(o)) {
      const std::string bytes = BytesOfText(o, "a string");
      host_.values()->MakeStringValue(bytes.c_str(), out->slot());
    } else if (is(type, types_.symbol)) {
      symbol(object, out);
    } else if (is(type, types_.point)) {
      HostPoint point{{int32Of(object[py::int_(0)], "a point's x"),
                       int32Of(object[py::int_(1)], "a point's y")}};
      host_.values()->MakePointValue(&point, out->slot());
    } else if (is(type, types_.rect)) {
      HostRect rect{{int32Of(object[py::int_(0)], "a rect's left"),
                     int32Of(object[py::int_(1)], "a rect's top"),
                     int32Of(object[py::int_(2)], "a rect's right"),
                     int32Of(object[py::int_(3)], "a rect's bottom")}};
      host_.values()->MakeRectValue(&rect, out->slot());
    } else if (PyList_Check(o) || PyTuple_Check(o)) {
      // Depth counts the containers from the outermost, which gets 1. Were the file's limit 3,
      // kMaxBuiltLists would be 4: a list at depth 4 still gets its entries, and one inside it
      // arrives with 5 and stays empty, which ends the recursion.
      list(object, lists + 1, out);
    } else if (is(type, types_.propList)) {
      propList(object, object.attr("_pairs"), lists + 1, out);
    } else if (PyDict_Check(o)) {
      // The items are copied into a new list, a different object at each visit, so the dict itself
      // goes along as the owner by which a cycle is recognised.
      propList(object, py::list(object.attr("items")()), lists + 1, out);
    } else if (PyObject_IsInstance(o, types_.otherKind.ptr()) == 1) {
      other(object, out);
    } else {
      throw py::type_error("stashbox cannot save an object of type " + typeName(object));
    }
  }

 private:
  // Accepts subclasses too. It compares the type objects directly, so no Python code runs for the
  // test.
  static bool is(PyTypeObject* type, const py::object& ours) {
    return reinterpret_cast<PyObject*>(type) == ours.ptr() ||
           PyType_IsSubtype(type, reinterpret_cast<PyTypeObject*>(ours.ptr()));
  }

  // Marks a container open while its entries are made: meeting it again
  // inside itself is a cycle.
  class Open {
   public:
    Open(Builder& b, py::handle container) : b_(b), key_(container.ptr()) {
      // When the insert fails the constructor throws, so this object's destructor never runs and
      // the mark stays with the outer Open that set it.
      if (!b_.open_.insert(key_).second) {
        throw py::type_error("stashbox cannot save a value that holds itself: a " +
                             typeName(container) + " contains itself");
      }
    }
    // Unmarking on the way out, also when an exception passes, lets one list appear twice side by
    // side: it is then built twice and is no cycle.
    ~Open() { b_.open_.erase(key_); }

   private:
    Builder& b_;
    PyObject* key_;
  };

  void symbol(py::handle object, hostsim::HeldValue* out) {
    py::object name = object.attr("name");
    if (!PyUnicode_Check(name.ptr())) throw py::type_error("a Symbol's name must be a str");
    const std::string bytes = BytesOfText(name.ptr(), "a symbol's name");
    HostSymbol symbol = 0;
    host_.values()->InternSymbol(bytes.c_str(), &symbol);
    host_.values()->MakeSymbolValue(symbol, out->slot());
  }

  void list(py::handle object, int lists, hostsim::HeldValue* out) {
    Open open(*this, object);
    // The list is made before the depth test, so out holds a real list even when its entries are
    // left out.
    host_.lists()->NewList(out->slot());
    if (lists > kMaxBuiltLists) return;  // the module refuses the level above already
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(object.ptr());
    for (Py_ssize_t i = 0; i < size; ++i) {
      hostsim::HeldValue entry(host_);
      // An entry is complete, with everything nested in it, before it is appended.
      make(PySequence_Fast_GET_ITEM(object.ptr(), i), lists, &entry);
      host_.lists()->AppendToList(&out->get(), &entry.get());
    }
  }

  void propList(py::handle owner, py::handle pairs, int lists, hostsim::HeldValue* out) {
    Open open(*this, owner);
    host_.lists()->NewPropertyList(out->slot());
    if (lists > kMaxBuiltLists) return;
    if (!PyList_Check(pairs.ptr())) throw py::type_error("a PropList's pairs must be a list");
    const Py_ssize_t size = PyList_GET_SIZE(pairs.ptr());
    for (Py_ssize_t i = 0; i < size; ++i) {
      PyObject* pair = PyList_GET_ITEM(pairs.ptr(), i);
      if (!PyTuple_Check(pair) || PyTuple_GET_SIZE(pair) != 2) {
        throw py::type_error("a PropList's pair must be a (property, value) tuple");
      }
      hostsim::HeldValue property(host_);
      // A property may be any value, even a list, so it counts at the same depth as the entry
      // beside it. Pairs go over in order, and a repeated property is not merged here.
      make(PyTuple_GET_ITEM(pair, 0), lists, &property);
      hostsim::HeldValue entry(host_);
      make(PyTuple_GET_ITEM(pair, 1), lists, &entry);
      host_.lists()->AddProperty(&out->get(), &property.get(), &entry.get());
    }
  }

  // The host's other kinds, from the payload their type gives.
  void other(py::handle object, hostsim::HeldValue* out) {
    const auto type = object.attr("type_code").cast<ValueType>();
    const format::RecordKind kind = format::KindOf(type);
    // No payload is asked for such a kind; the opaque value goes on to the module, whose own
    // answer then reaches Python.
    if (kind.payload == format::Payload::kUnstorable) {
      *out->slot() = host_.makeOpaque(type);
      return;
    }
    const std::string payload = object.attr("_payload")().cast<std::string>();
    const auto* b = reinterpret_cast<const uint8_t*>(payload.data());
    // The decoding below reads a fixed number of bytes without looking at the length again, so a
    // short payload must stop here. Handle bytes may have any length, zero included.
    if (kind.payload != format::Payload::kHandleBytes && payload.size() != kind.fixedSize) {
      throw py::value_error("type " + std::to_string(type) + " takes " +
                            std::to_string(kind.fixedSize) + " bytes");
    }
    HostStatus status = kStatusOk;
    HostValue* slot = out->slot();
    switch (kind.payload) {
      case format::Payload::kHandleBytes: {
        HostHandle handle = host_.memory()->NewHandle(static_cast<uint32_t>(payload.size()));
        if (handle == nullptr) throw std::bad_alloc();
        if (!payload.empty()) {
          std::memcpy(host_.memory()->LockHandle(handle), payload.data(), payload.size());
          host_.memory()->UnlockHandle(handle);
        }
        status = type == format::kHandle5
                     ? host_.mediaValues()->MakeType5ValueFromHandle(handle, slot)
                     : host_.mediaValues()->MakeType20ValueFromHandle(handle, slot);
        // The handle is still ours when no value was made from it; after a success it must not be
        // freed here.
        if (status != kStatusOk) host_.memory()->FreeHandle(handle);
        break;
      }
      case format::Payload::kWords: {  // type 11
        const HostWordPair pair = {{static_cast<uint32_t>(getBe(b, 4)),
                                    static_cast<uint32_t>(getBe(b + 4, 4))}};
        status = host_.miscValues()->MakeType11Value(&pair, slot);
        break;
      }
      case format::Payload::kHostBytes4: {
        HostQuad quad;
        // These four bytes are copied as they stand, with no change of byte order.
        std::memcpy(quad.bytes, b, 4);
        status = host_.longValues()->MakeType18Value(&quad, slot);
        break;
      }
      case format::Payload::kDouble: {  // type 19
        // The eight bytes are the bit pattern of the number, not an integer to convert: 3F F0
        // followed by six zero bytes gives 1.0.
        const uint64_t bits = getBe(b, 8);
        double number;
        std::memcpy(&number, &bits, sizeof number);
        status = host_.doubleValues()->MakeType19Value(number, slot);
        break;
      }
      case format::Payload::kInt16: {
        // The cast restores the sign: FF FE reads as 65534 and becomes -2.
        const auto number = static_cast<int16_t>(getBe(b, 2));
        status = type == format::kShort12   ? host_.miscValues()->MakeType12Value(&number, slot)
                 : type == format::kShort16 ? host_.miscValues()->MakeType16Value(&number, slot)
                                            : host_.miscValues()->MakeType17Value(&number, slot);
        break;
      }
      default:
        throw py::type_error("type " + std::to_string(type) + " has a Python type of its own");
    }
    // Any failure of the host's makers above is reported as lack of memory, which pybind11 raises
    // as MemoryError.
    if (status != kStatusOk) throw std::bad_alloc();
  }

  hostsim::Host& host_;
  const PythonTypes& types_;
  // Holds the containers on the path from the outermost object down to the current one, by address
  // and without a reference.
  std::unordered_set<PyObject*> open_;
};

}  // namespace

// Each conversion gets a new Builder, so no open marks carry over from an earlier one. The walk
// starts at depth 0, outside any container.
hostsim::HeldValue FromPython(hostsim::Host& host, py::handle object) {
  hostsim::HeldValue value(host);
  Builder(host).make(object, 0, &value);
  return value;
}

}  // namespace pystash
