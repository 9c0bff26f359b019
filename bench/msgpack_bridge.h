// The same host values through msgpack-c, for comparison: a host value is
// walked through the same host services the module uses and packed; an
// unpacked object is rebuilt into host values the same way. Symbols travel
// as msgpack ext type 1 holding the name.
#pragma once

#include <msgpack.hpp>

#include "hostsim/host.h"

namespace bench {

void PackHostValue(hostsim::Host& host, const HostValue& value,
                   msgpack::packer<msgpack::sbuffer>& packer);

// Returns a value holding one reference.
HostValue BuildHostValue(hostsim::Host& host, const msgpack::object& object);

}  // namespace bench
