// Two values compared as structures: property lists by property (matched
// as Lingo matches them: symbols in any case, other kinds when equal; the
// second of a repeated property with the second of the other side), lists
// by position, anything else as a whole. Each difference carries the path
// that names it (cli/value_path.h), so that get, set and remove take it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

struct ValueDifference {
  enum class Kind { kChanged, kAdded, kRemoved };
  Kind kind;
  std::string path;    // empty for the whole value
  std::string before;  // the values in the caller's form; empty when added
  std::string after;   // empty when removed
};

// How the caller writes a value (value text, JSON).
using ValueWriter = std::function<std::string(const HostValue&)>;

// In the order of the first value's entries, each list's or property
// list's own entries only the second value has after them.
std::vector<ValueDifference> DiffValues(hostsim::Host& host, const HostValue& first,
                                        const HostValue& second, const ValueWriter& write);

}  // namespace client
