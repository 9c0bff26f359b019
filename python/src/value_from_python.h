// A Python object as a host value, refused before anything is written:
// TypeError for an object of a type that has no Lingo kind and for a
// container that holds itself; OverflowError for an int outside 32 bits;
// ValueError for text that no Lingo string holds.
#pragma once

#include <pybind11/pybind11.h>

#include "hostsim/host.h"
#include "hostsim/values/held_value.h"

namespace pystash {

// The value, holding one reference.
hostsim::HeldValue FromPython(hostsim::Host& host, pybind11::handle object);

}  // namespace pystash
