// The forms in which the commands print and read values: value text on one
// line or pretty over several, or JSON (client/forms/json_value.h).
#pragma once

#include <ostream>
#include <string>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

struct ValueForm {
  bool json = false;
  bool pretty = false;
  bool plainJson = false;  // client/forms/plain_json.h, for jq
};

// The value and a line end.
void PrintValue(hostsim::Host& host, const HostValue& value, ValueForm form, std::ostream& out);

}  // namespace client
