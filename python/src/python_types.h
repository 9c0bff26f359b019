// The package's own Python types (stashbox/_types.py), which the extension
// makes and recognises: handed over once when the package is imported.
// The value walks tell a type by its pointer and read the package's
// __slots__ fields at their offsets, so no attribute is looked up per value.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>

namespace pystash {

struct PythonTypes {
  pybind11::object symbol;    // Symbol(name): the name in the slot `_name`
  pybind11::object propList;  // PropList: the list of pairs `_pairs`, its index `_index`
  pybind11::object point;     // Point(x, y), a named tuple
  pybind11::object rect;      // Rect(left, top, right, bottom), a named tuple
  // The base of the types of the host's other kinds: `type_code` and
  // `_payload()` (the bytes the file stores).
  pybind11::object otherKind;
  pybind11::object handle5;  // Handle5 and Handle20 keep their bytes in HeldBytes.data
  pybind11::object handle20;
  // other_from_payload(code, bytes): the instance for a kind and its payload.
  pybind11::object otherFromPayload;
  pybind11::object error;        // Error(code, message, offset, detail)
  pybind11::object moduleFault;  // ModuleFault(text), a RuntimeError

  // Where the slots lie in an instance.
  Py_ssize_t symbolName = 0;
  Py_ssize_t propListPairs = 0;
  Py_ssize_t propListIndex = 0;
};

// Set by the package's configure call; null objects before it.
PythonTypes& Types();

inline PyTypeObject* TypeOf(const pybind11::object& type) {
  return reinterpret_cast<PyTypeObject*>(type.ptr());
}

// The field of a slot at `offset` of an instance (borrowed; null when unset).
inline PyObject*& SlotOf(PyObject* instance, Py_ssize_t offset) {
  return *reinterpret_cast<PyObject**>(reinterpret_cast<char*>(instance) + offset);
}

}  // namespace pystash
