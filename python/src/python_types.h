// The package's own Python types (stashbox/_types.py), which the extension
// makes and recognises: handed over once when the package is imported.
#pragma once

#include <pybind11/pybind11.h>

namespace pystash {

struct PythonTypes {
  pybind11::object symbol;    // Symbol(name)
  pybind11::object propList;  // PropList; its pairs are the list `_pairs`
  pybind11::object point;     // Point(x, y), a named tuple
  pybind11::object rect;      // Rect(left, top, right, bottom), a named tuple
  // The base of the types of the host's other kinds: `type_code` and
  // `_payload()` (the bytes the file stores).
  pybind11::object otherKind;
  // other_from_payload(code, bytes): the instance for a kind and its payload.
  pybind11::object otherFromPayload;
  pybind11::object error;  // Error(code, message, offset, detail)
};

// Set by the package's configure call; null objects before it.
PythonTypes& Types();

}  // namespace pystash
