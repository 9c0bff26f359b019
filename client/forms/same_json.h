// Two values (each on a host of its own) compared by their lossless JSON
// form without writing it: the same kinds, bits, names and entries make
// the same JSON text and nothing else does. And a hash of that form, from
// the same parts, with no text written.
#pragma once

#include <cstdint>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

bool SameJsonForm(hostsim::Host& a, const HostValue& x, hostsim::Host& b, const HostValue& y);

// FNV-1a over the form's parts: the same on every platform, and the same
// for any two values SameJsonForm finds the same.
uint64_t JsonFormHash(hostsim::Host& host, const HostValue& value);

}  // namespace client
