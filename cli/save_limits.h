// Which of the file's limits a value breaks, for the message of a save that
// the module refused with 5002: the value is walked in the order in which
// the module writes it, so the limit named is the one the save met first.
#pragma once

#include <string>

#include "host/value.h"
#include "hostsim/host.h"

namespace cli {

// "a list of 70000 entries, at most 65,535", or empty when the value
// breaks none.
std::string brokenLimit(hostsim::Host& host, const HostValue& value);

}  // namespace cli
