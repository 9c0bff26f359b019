// Which of the saved-value file's limits a value breaks, found from the
// value through the host's services and the format's constants alone (it
// shares no code with the module's writer). The command names the limit
// in the message of a save the module refused with 5002; the round-trip
// fuzz target tells a due refusal from a wrong one by it.
#pragma once

#include <optional>
#include <string>

#include "host/value.h"
#include "hostsim/host.h"

namespace hostsim {

// The first limit the value breaks, in the order in which the module
// writes the value (so the limit named is the one its save met first):
// "a list of 70000 entries, at most 65,535"; nothing when it keeps them
// all. Gives back every reference it takes.
std::optional<std::string> BrokenSaveLimit(Host& host, const HostValue& value);

}  // namespace hostsim
