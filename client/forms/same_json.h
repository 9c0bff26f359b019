// Two values (each on a host of its own) compared by their lossless JSON
// form without writing it: the same kinds, bits, names and entries make
// the same JSON text and nothing else does. And the hash of that text,
// made while it is written, with no text kept.
#pragma once

#include <cstdint>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

bool SameJsonForm(hostsim::Host& a, const HostValue& x, hostsim::Host& b, const HostValue& y);

// FNV-1a over the compact JSON text: the same on every platform.
uint64_t JsonFormHash(hostsim::Host& host, const HostValue& value);

}  // namespace client
