/*
 * Turns a Python object into a host value by recursive descent. FromPython starts a Builder at
 * depth 0; make picks the branch for the object's type, and the container methods call make again
 * for their entries with the depth one higher. The walk shares two stacks, one of open containers
 * to find cycles and one of references that keep copied entries alive, and scoped objects push and
 * pop both, so a throw unwinds them too. The host calls only fill the slot of the HeldValue passed
 * down.
 */
#include "python/src/value_from_python.h"

#include <cstring>
#include <string>
#include <vector>

#include "persist/saved_value_format.h"
#include "python/src/held_bytes.h"
#include "python/src/python_types.h"
#include "python/src/windows1252_text.h"

namespace pystash {
namespace {

namespace py = pybind11;

// Lists nested one level past the file's limit still reach the module,
// which refuses them naming the limit; nothing deeper is built.
constexpr int kMaxBuiltLists = static_cast<int>(format::kMaxNesting) + 1;

// Copies of at least this many bytes run with the GIL released.
constexpr size_t kUnlockedCopy = 256 * 1024;

// Reads `size` bytes with the most significant first, so the bytes 01 02 give 0x0102, which is
// 258. The caller makes sure that many bytes are there.
uint64_t getBe(const uint8_t* in, uint32_t size) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < size; ++i) v = (v << 8) | in[i];
  return v;
}

std::string typeName(PyObject* object) { return Py_TYPE(object)->tp_name; }

[[noreturn]] void raise(PyObject* type, const std::string& text) {
  PyErr_SetString(type, text.c_str());
  throw py::error_already_set();
}

// A bool passes the type check, being a subclass of int, so True as a coordinate counts as 1.
int32_t int32Of(PyObject* number, const char* what) {
  if (!PyLong_Check(number)) {
    raise(PyExc_TypeError, std::string(what) + " must be an int, not " + typeName(number));
  }
  int overflowed = 0;
  const long long n = PyLong_AsLongLongAndOverflow(number, &overflowed);
  // Two tests for two sizes of excess: 2**70 does not fit a long long and sets the flag, while
  // 2147483648 fits one and is caught by the range.
  if (overflowed != 0 || n < INT32_MIN || n > INT32_MAX) {
    const std::string shown = py::str(py::repr(number));
    raise(PyExc_OverflowError, "int " + shown + " does not fit in 32 bits (" + what +
                                   " is from -2147483648 to 2147483647)");
  }
  return static_cast<int32_t>(n);
}

bool isSubtype(PyTypeObject* type, const py::object& ours) {
  return type == TypeOf(ours) || PyType_IsSubtype(type, TypeOf(ours));
}

// A contiguous read-only view of any object with the buffer protocol,
// released when done. Holding the view keeps a bytearray from resizing.
class BufferView {
 public:
  explicit BufferView(PyObject* object) {
    // PyBUF_FULL_RO accepts read-only and strided exporters alike. When this throws, the
    // destructor does not run, so a view that was never filled is not released.
    if (PyObject_GetBuffer(object, &view_, PyBUF_FULL_RO) != 0) throw py::error_already_set();
  }
  ~BufferView() { PyBuffer_Release(&view_); }
  BufferView(const BufferView&) = delete;
  BufferView& operator=(const BufferView&) = delete;

  size_t size() const { return static_cast<size_t>(view_.len); }
  // The bytes in C order into `out`, which has size() bytes.
  void copyTo(void* out) {
    if (PyBuffer_IsContiguous(&view_, 'C')) {
      if (size() >= kUnlockedCopy) {
        // No Python API may be called in this block. The held view keeps the exporter's memory in
        // place while other threads run.
        py::gil_scoped_release unlocked;
        std::memcpy(out, view_.buf, size());
      } else {
        std::memcpy(out, view_.buf, size());
      }
    } else if (PyBuffer_ToContiguous(out, &view_, view_.len, 'C') != 0) {
      // Reached for views with gaps or another order, such as memoryview(b)[::2]; the gathering is
      // a Python API call, so it keeps the GIL.
      throw py::error_already_set();
    }
  }

 private:
  Py_buffer view_{};
};

// Walks a Python value into host values. Python code that the walk runs (a
// subclass's property, `_payload()`, a finalizer, another thread while the
// GIL is given up) may change any container: so each container's entries
// are copied, with a reference each, before any of them is made, and every
// object the walk holds has a reference of the walk's own.
class Builder {
 public:
  explicit Builder(hostsim::Host& host) : host_(host), types_(Types()) {}
  ~Builder() {
    // Each Held has normally given back its own entries by now, which leaves nothing here to
    // release.
    for (PyObject* held : held_) Py_DECREF(held);
  }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // The value of `o` (which the caller holds) into *out.
  void make(PyObject* o, int lists, hostsim::HeldValue* out) {
    // `lists` counts the containers around `o`: 0 for the outermost value, and each container
    // method is passed one more than that.
    PyTypeObject* type = Py_TYPE(o);
    // The usual types by their pointer, then their subclasses.
    if (o == Py_None) {
      *out->slot() = kVoidValue;
    } else if (type == &PyLong_Type) {
      host_.values()->MakeIntegerValue(int32Of(o, "a Lingo integer"), out->slot());
    } else if (type == &PyUnicode_Type) {
      string(o, out);
    } else if (type == &PyFloat_Type) {
      host_.values()->MakeFloatValue(PyFloat_AS_DOUBLE(o), out->slot());
    } else if (type == TypeOf(types_.symbol)) {
      // The slot is read directly for the exact type; it may be null when the name was never set,
      // which symbolNamed refuses.
      symbolNamed(SlotOf(o, types_.symbolName), out);
    } else if (type == &PyList_Type || type == &PyTuple_Type) {
      list(o, lists + 1, out);
    } else if (type == TypeOf(types_.propList)) {
      propList(o, lists + 1, out);
    } else {
      makeOther(o, type, lists, out);
    }
  }

 private:
  // Takes what make did not match by pointer. The order of the tests matters, since several of the
  // package's types are subclasses of built-in ones.
  void makeOther(PyObject* o, PyTypeObject* type, int lists, hostsim::HeldValue* out) {
    if (PyBool_Check(o)) {  // Lingo's TRUE and FALSE are the integers 1 and 0
      host_.values()->MakeIntegerValue(o == Py_True ? 1 : 0, out->slot());
    } else if (PyLong_Check(o)) {
      host_.values()->MakeIntegerValue(int32Of(o, "a Lingo integer"), out->slot());
    } else if (PyFloat_Check(o)) {
      host_.values()->MakeFloatValue(PyFloat_AS_DOUBLE(o), out->slot());
    } else if (PyUnicode_Check(o)) {
      string(o, out);
    } else if (isSubtype(type, types_.symbol)) {
      // A subclass may give its name through a property of its own.
      py::object name = py::reinterpret_steal<py::object>(PyObject_GetAttrString(o, "name"));
      if (!name) throw py::error_already_set();
      symbolNamed(name.ptr(), out);
    } else if (isSubtype(type, types_.point)) {
      // Point and Rect are tuples, so they must be tested before the plain tuple branch, which
      // would turn them into lists.
      HostPoint point{{coordinate(o, 2, 0, "a point's x"), coordinate(o, 2, 1, "a point's y")}};
      host_.values()->MakePointValue(&point, out->slot());
    } else if (isSubtype(type, types_.rect)) {
      HostRect rect{{coordinate(o, 4, 0, "a rect's left"), coordinate(o, 4, 1, "a rect's top"),
                     coordinate(o, 4, 2, "a rect's right"),
                     coordinate(o, 4, 3, "a rect's bottom")}};
      host_.values()->MakeRectValue(&rect, out->slot());
    } else if (PyList_Check(o) || PyTuple_Check(o)) {
      list(o, lists + 1, out);
    } else if (isSubtype(type, types_.propList)) {
      propList(o, lists + 1, out);
    } else if (PyDict_Check(o)) {
      dict(o, lists + 1, out);
    } else if (PyBytes_Check(o) || PyByteArray_Check(o) || PyMemoryView_Check(o)) {
      handleOfBytes(format::kHandle5, o, out);
    } else if (type == TypeOf(types_.handle5) || type == TypeOf(types_.handle20)) {
      // Only the two exact types come here, because the cast relies on their layout. An instance
      // of a subclass goes on to the otherKind test below.
      PyObject* data = reinterpret_cast<HeldBytes*>(o)->data;
      if (data == nullptr) raise(PyExc_TypeError, "a " + typeName(o) + " without its bytes");
      // Copying a large block gives up the GIL, and another thread may then replace `data`; this
      // reference keeps the bytes alive until the copy is done.
      py::object held = py::reinterpret_borrow<py::object>(data);
      handleOfBytes(type == TypeOf(types_.handle5) ? format::kHandle5 : format::kHandle20,
                    held.ptr(), out);
    } else {
      // The check can run Python code, so it has three answers: -1 with an error set, 0 for no, 1
      // for yes.
      const int other = PyObject_IsInstance(o, types_.otherKind.ptr());
      if (other < 0) throw py::error_already_set();
      if (other == 0)
        raise(PyExc_TypeError, "stashbox cannot save an object of type " + typeName(o));
      otherKind(o, out);
    }
  }

  // Marks a container open while its entries are made: meeting it again
  // inside itself is a cycle. The walk's depth is bounded, so a short list
  // searched from its end is enough.
  class Open {
   public:
    // Compares by identity with the containers still open, not with all those seen. So [a, a] is
    // accepted and `a` is made twice, while a list inside itself is refused. A throw comes before
    // the push, and since the destructor then does not run, the stack stays balanced.
    Open(Builder& b, PyObject* container) : b_(b) {
      for (PyObject* open : b_.open_) {
        if (open == container) {
          raise(PyExc_TypeError, "stashbox cannot save a value that holds itself: a " +
                                     typeName(container) + " contains itself");
        }
      }
      b_.open_.push_back(container);
    }
    ~Open() { b_.open_.pop_back(); }

   private:
    Builder& b_;
  };

  // The entries [first, end) of held_, the copy of one container's, given
  // back when the container is made.
  class Held {
   public:
    // Ranges nest like a stack. If an outer list holds entries 0 to 2, a list inside it starts at
    // 3 and cuts held_ back to 3 when it ends. A Held must therefore end before any that was made
    // earlier.
    explicit Held(Builder& b) : b_(b), first_(b.held_.size()) {}
    ~Held() {
      for (size_t i = first_; i < b_.held_.size(); ++i) Py_DECREF(b_.held_[i]);
      b_.held_.resize(first_);
    }
    void add(PyObject* o) {
      Py_INCREF(o);
      b_.held_.push_back(o);
    }
    size_t first() const { return first_; }
    size_t end() const { return b_.held_.size(); }
    // Takes an index into the whole of held_, not one relative to first(). Indexes stay good when
    // a nested container makes the vector grow and move, which pointers into it would not.
    PyObject* operator[](size_t i) const { return b_.held_[i]; }

   private:
    Builder& b_;
    size_t first_;
  };

  int32_t coordinate(PyObject* tuple, Py_ssize_t size, Py_ssize_t i, const char* what) {
    // PyTuple_GET_ITEM checks no bounds, and a subclass of tuple can be made with any length, so
    // the length is tested before each read.
    if (PyTuple_GET_SIZE(tuple) != size) {
      raise(PyExc_TypeError,
            "a " + typeName(tuple) + " must have " + std::to_string(size) + " numbers");
    }
    return int32Of(PyTuple_GET_ITEM(tuple, i), what);
  }

  void string(PyObject* o, hostsim::HeldValue* out) {
    // The length counts characters, not bytes. Below the threshold, giving up the GIL and taking
    // it back is not worth its cost.
    if (PyUnicode_GET_LENGTH(o) < static_cast<Py_ssize_t>(kUnlockedCopy)) {
      const std::string bytes = BytesOfText(o, "a string");
      host_.values()->MakeStringValue(bytes.c_str(), out->slot());
      return;
    }
    // A long str's pass and the host's copy of it touch no Python object
    // but the str, which is immutable and held.
    std::string bytes;
    std::optional<TextProblem> problem;
    {
      py::gil_scoped_release unlocked;
      problem = BytesOfTextUnlocked(o, &bytes);
      if (!problem) host_.values()->MakeStringValue(bytes.c_str(), out->slot());
    }
    // Raising a Python error needs the GIL, so the problem is carried out of the unlocked block
    // and reported here.
    if (problem) RefuseText(*problem, "a string");
  }

  void symbolNamed(PyObject* name, hostsim::HeldValue* out) {
    // Serves both the raw slot, which may be null, and a subclass's `name`, which may be any
    // object.
    if (name == nullptr || !PyUnicode_Check(name)) {
      raise(PyExc_TypeError, "a Symbol's name must be a str");
    }
    const std::string bytes = BytesOfText(name, "a symbol's name");
    HostSymbol symbol = 0;
    host_.values()->InternSymbol(bytes.c_str(), &symbol);
    host_.values()->MakeSymbolValue(symbol, out->slot());
  }

  void list(PyObject* o, int lists, hostsim::HeldValue* out) {
    // Opened before anything is made, so a cycle is refused before this level adds a list.
    Open open(*this, o);
    host_.lists()->NewList(out->slot());
    // With a file limit of N, levels 1 to N + 1 are filled and a list at level N + 2 stays empty.
    // This also bounds the recursion and the length of open_.
    if (lists > kMaxBuiltLists) return;  // the module refuses the level above already
    Held entries(*this);
    PyObject** items = PySequence_Fast_ITEMS(o);
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(o);
    // No Python code runs between fetching the item array and the last of these adds, so the list
    // cannot change or move its array meanwhile.
    for (Py_ssize_t i = 0; i < size; ++i) entries.add(items[i]);
    // end() is read anew on each turn, yet stays this list's own end: whatever make pushes for
    // nested containers is popped before it returns.
    for (size_t i = entries.first(); i < entries.end(); ++i) {
      hostsim::HeldValue entry(host_);
      make(entries[i], lists, &entry);
      host_.lists()->AppendToList(&out->get(), &entry.get());
    }
  }

  void propList(PyObject* o, int lists, hostsim::HeldValue* out) {
    // A borrowed pointer, used only until the entries are copied; after that the walk no longer
    // looks at the pairs list.
    PyObject* pairs = SlotOf(o, types_.propListPairs);
    if (pairs == nullptr || !PyList_Check(pairs)) {
      raise(PyExc_TypeError, "a PropList's pairs must be a list");
    }
    Open open(*this, o);
    host_.lists()->NewPropertyList(out->slot());
    if (lists > kMaxBuiltLists) return;
    Held entries(*this);
    const Py_ssize_t size = PyList_GET_SIZE(pairs);
    for (Py_ssize_t i = 0; i < size; ++i) {
      PyObject* pair = PyList_GET_ITEM(pairs, i);
      // The pairs sit in an ordinary list that Python code can alter, so the shape of each is
      // checked before its two unchecked reads. If one is wrong, the entries already added are
      // given back by the Held.
      if (!PyTuple_Check(pair) || PyTuple_GET_SIZE(pair) != 2) {
        raise(PyExc_TypeError, "a PropList's pair must be a (property, value) tuple");
      }
      entries.add(PyTuple_GET_ITEM(pair, 0));
      entries.add(PyTuple_GET_ITEM(pair, 1));
    }
    addPairs(entries, lists, out);
  }

  void dict(PyObject* o, int lists, hostsim::HeldValue* out) {
    Open open(*this, o);
    host_.lists()->NewPropertyList(out->slot());
    if (lists > kMaxBuiltLists) return;
    Held entries(*this);
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    // PyDict_Next needs a dict that does not change and lends its keys and values without a
    // reference. The loop therefore only takes references, and the making waits for addPairs. A
    // dict subclass that overrides items() is read by its stored entries.
    while (PyDict_Next(o, &position, &key, &value)) {
      entries.add(key);
      entries.add(value);
    }
    addPairs(entries, lists, out);
  }

  void addPairs(const Held& entries, int lists, hostsim::HeldValue* out) {
    // Entries alternate property and value, so four of them make two pairs: 0 with 1, then 2 with
    // 3. The pairs are added in that order, and equal properties are not merged here.
    for (size_t i = entries.first(); i + 1 < entries.end(); i += 2) {
      hostsim::HeldValue property(host_);
      // Properties go through make like values do, so a list used as a property also counts
      // towards the depth.
      make(entries[i], lists, &property);
      hostsim::HeldValue entry(host_);
      make(entries[i + 1], lists, &entry);
      host_.lists()->AddProperty(&out->get(), &property.get(), &entry.get());
    }
  }

  // A handle of the kind holding the bytes of a buffer, copied once.
  void handleOfBytes(ValueType kind, PyObject* bytes, hostsim::HeldValue* out) {
    BufferView view(bytes);
    // Must come before the cast below, which keeps only 32 bits: a buffer of 4294967296 bytes
    // would otherwise ask for a handle of 0.
    if (view.size() > UINT32_MAX) raise(PyExc_OverflowError, "a handle holds at most 4 GB");
    HostHandle handle = host_.memory()->NewHandle(static_cast<uint32_t>(view.size()));
    if (handle == nullptr) throw std::bad_alloc();
    // An empty buffer still gets a handle of size 0; there is just nothing to lock or copy.
    if (view.size() > 0) {
      view.copyTo(host_.memory()->LockHandle(handle));
      host_.memory()->UnlockHandle(handle);
    }
    HostValue* slot = out->slot();
    const HostStatus status = kind == format::kHandle5
                                  ? host_.mediaValues()->MakeType5ValueFromHandle(handle, slot)
                                  : host_.mediaValues()->MakeType20ValueFromHandle(handle, slot);
    // When no value could be made, the handle is still this method's to free. After a success it
    // is not touched again here.
    if (status != kStatusOk) {
      host_.memory()->FreeHandle(handle);
      throw std::bad_alloc();
    }
  }

  ValueType typeCode(PyObject* o) {
    py::object code = py::reinterpret_steal<py::object>(PyObject_GetAttrString(o, "type_code"));
    if (!code) throw py::error_already_set();
    // A bool would pass as an int, and True would then read as type 1, so it is refused by name.
    if (!PyLong_Check(code.ptr()) || PyBool_Check(code.ptr())) {
      raise(PyExc_ValueError,
            "the type_code of a " + typeName(o) + " must be an int, not " + typeName(code.ptr()));
    }
    int overflowed = 0;
    const long long n = PyLong_AsLongLongAndOverflow(code.ptr(), &overflowed);
    // Checked before the narrowing cast, in which -1 would turn into 4294967295.
    if (overflowed != 0 || n < 0 || n > UINT32_MAX) {
      const std::string shown = py::str(py::repr(code));
      raise(PyExc_ValueError, "the type_code of a " + typeName(o) + " is " + shown +
                                  ", which is not a host kind (0 to 4294967295)");
    }
    return static_cast<ValueType>(n);
  }

  // The host's other kinds, from the payload their type gives.
  void otherKind(PyObject* o, hostsim::HeldValue* out) {
    const ValueType type = typeCode(o);
    const format::RecordKind kind = format::KindOf(type);
    // Such a kind is made from its code alone, and `_payload()` is not called.
    if (kind.payload == format::Payload::kUnstorable) {
      *out->slot() = host_.makeOpaque(type);
      return;
    }
    // Lets through just the payload forms handled below. Other kinds are refused here, before any
    // Python code of the object runs for the payload.
    if (kind.payload != format::Payload::kHandleBytes && kind.payload != format::Payload::kWords &&
        kind.payload != format::Payload::kHostBytes4 && kind.payload != format::Payload::kDouble &&
        kind.payload != format::Payload::kInt16) {
      raise(PyExc_ValueError, "the type_code of a " + typeName(o) + " is " + std::to_string(type) +
                                  ", a kind with a Python type of its own");
    }
    py::object payload =
        py::reinterpret_steal<py::object>(PyObject_CallMethod(o, "_payload", nullptr));
    if (!payload) throw py::error_already_set();
    // Comes before the test for bytes, so a handle's payload may be any object with the buffer
    // protocol and of any size up to the handle's limit.
    if (kind.payload == format::Payload::kHandleBytes) {
      handleOfBytes(type, payload.ptr(), out);
      return;
    }
    if (!PyBytes_Check(payload.ptr())) {
      raise(PyExc_TypeError, "the _payload() of a " + typeName(o) + " must be bytes, not " +
                                 typeName(payload.ptr()));
    }
    // The size must match exactly, since the reads below take a fixed number of bytes without
    // looking at the length.
    if (static_cast<size_t>(PyBytes_GET_SIZE(payload.ptr())) != kind.fixedSize) {
      raise(PyExc_ValueError,
            "type " + std::to_string(type) + " takes " + std::to_string(kind.fixedSize) + " bytes");
    }
    // Points into `payload`, which must outlive each use of `b`.
    const auto* b = reinterpret_cast<const uint8_t*>(PyBytes_AS_STRING(payload.ptr()));
    HostStatus status = kStatusOk;
    HostValue* slot = out->slot();
    switch (kind.payload) {
      case format::Payload::kWords: {  // type 11
        // The bytes 00 00 00 01 00 00 00 02 give the words 1 and 2.
        const HostWordPair pair = {
            {static_cast<uint32_t>(getBe(b, 4)), static_cast<uint32_t>(getBe(b + 4, 4))}};
        status = host_.miscValues()->MakeType11Value(&pair, slot);
        break;
      }
      case format::Payload::kHostBytes4: {
        HostQuad quad;
        // These four bytes are passed on in the order they came, with no change of byte order.
        std::memcpy(quad.bytes, b, 4);
        status = host_.longValues()->MakeType18Value(&quad, slot);
        break;
      }
      case format::Payload::kDouble: {  // type 19
        // The eight bytes are the number's bit pattern, highest byte first, so 3F F0 and six zero
        // bytes make 1.0. The memcpy moves the bits without converting them.
        const uint64_t bits = getBe(b, 8);
        double number;
        std::memcpy(&number, &bits, sizeof number);
        status = host_.doubleValues()->MakeType19Value(number, slot);
        break;
      }
      default: {  // kInt16
        // The narrowing gives the sign back: FF FE reads as 65534 and becomes -2.
        const auto number = static_cast<int16_t>(getBe(b, 2));
        status = type == format::kShort12   ? host_.miscValues()->MakeType12Value(&number, slot)
                 : type == format::kShort16 ? host_.miscValues()->MakeType16Value(&number, slot)
                                            : host_.miscValues()->MakeType17Value(&number, slot);
        break;
      }
    }
    // The one check for all the cases above, each of which leaves its result in `status`.
    if (status != kStatusOk) throw std::bad_alloc();
  }

  hostsim::Host& host_;
  const PythonTypes& types_;
  // Borrowed pointers, outermost container first; each is held by the caller of make or by an
  // entry in held_.
  std::vector<PyObject*> open_;
  std::vector<PyObject*> held_;  // one reference each
};

}  // namespace

hostsim::HeldValue FromPython(hostsim::Host& host, py::handle object) {
  hostsim::HeldValue value(host);
  // The Builder is a temporary, so its references are given back at the end of this statement. The
  // caller holds the object and the GIL throughout.
  Builder(host).make(object.ptr(), 0, &value);
  return value;
}

}  // namespace pystash
