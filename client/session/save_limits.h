// Which of the saved-value file's limits a value breaks, found from the
// value through the host's services and the format's constants alone (it
// shares no code with the module's writer). The front ends name the limit
// when the module refused a save with 5002; the round-trip fuzz target
// tells a due refusal from a wrong one by it.
#pragma once

#include <optional>

#include "client/session/outcome.h"
#include "host/value.h"
#include "hostsim/host.h"

namespace client {

// The first limit the value breaks, in the order in which the module
// writes the value (so the limit named is the one its save met first);
// nothing when it keeps them all. Gives back every reference it takes.
std::optional<BrokenLimit> BrokenSaveLimit(hostsim::Host& host, const HostValue& value);

}  // namespace client
