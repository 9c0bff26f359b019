// HeldBytes, the base of Handle5 and Handle20: their bytes in the field
// `data`, lent to the buffer protocol (memoryview(h), bytes(h)) as they are,
// without a copy.
#pragma once

#include <Python.h>

namespace pystash {

struct HeldBytes {
  PyObject_HEAD PyObject* data;  // a bytes object, or null before it is set
};

// The type, made once (a new reference), or null with the Python error set.
PyObject* MakeHeldBytesType();

}  // namespace pystash
