// Whether a value breaks one of the saved-value file's limits, found out
// on its own from the value, through the host's services, so that the
// round-trip target can tell a due refusal (5002) from a wrong one. It
// shares no code with the module's writer.
#pragma once

#include <optional>
#include <string>

#include "host/value.h"
#include "hostsim/host.h"

namespace fuzz {

// The first limit the value breaks, in words; nothing when it keeps them
// all. Gives back every reference it takes.
std::optional<std::string> BrokenLimit(hostsim::Host& host, const HostValue& value);

}  // namespace fuzz
