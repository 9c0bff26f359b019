// Value text written while the value is walked (no whole text is built):
// on one line as the host prints it, or pretty, over several lines: each
// entry of a list on a line of its own, nested lists indented by two
// spaces a level. save reads either back to the same value.
#pragma once

#include <ostream>
#include <string>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

void WriteValueText(hostsim::Host& host, const HostValue& value, bool pretty, std::ostream& out);
// The pretty text whole, for a value known to be small.
std::string PrettyValueText(hostsim::Host& host, const HostValue& value);

}  // namespace client
