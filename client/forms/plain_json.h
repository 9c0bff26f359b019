// A JSON view of a value for tools such as jq, which the tagged JSON form
// (client/forms/json_value.h) serves poorly: a property list whose keys
// are all symbols or strings, each once, is a JSON object keyed by name;
// numbers are JSON numbers; symbols are their names. It gives up what
// cannot be said so: whether a key or value was a symbol or a string, a
// float's kind when it is whole (2.0 is 2 to jq), inf and NaN (null), the
// host's other kinds (null), and the order of an object's keys to tools
// that sort them. A property list with keys of other kinds or a repeated
// key is an array of [key, value] pairs.
#pragma once

#include <string>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

std::string PlainJsonText(hostsim::Host& host, const HostValue& value, bool pretty);

}  // namespace client
