// A host value as a Python object: None, int, float, str, Symbol, list,
// PropList, Point, Rect, or the package's type for one of the host's other
// kinds (stashbox/_types.py).
#pragma once

#include <pybind11/pybind11.h>

#include "host/value.h"
#include "hostsim/host.h"

namespace pystash {

pybind11::object ToPython(hostsim::Host& host, const HostValue& value);

}  // namespace pystash
