// Value text over several lines: each entry of a list on a line of its own,
// nested lists indented by two spaces a level. save reads it back to the
// same value.
#pragma once

#include <string>

#include "host/value.h"
#include "hostsim/host.h"

namespace cli {

std::string prettyValueText(hostsim::Host& host, const HostValue& value);

}  // namespace cli
