// Two values compared as structures, each on a host of its own (so that
// each keeps its own spelling of a symbol): property lists by property
// (matched by the exact key, the second of a repeated property with the
// second of the other side), lists by their longest common subsequence as
// git aligns lines, anything else as a whole. Entries are told apart by
// their lossless JSON form, so a change of a symbol's spelling or of a
// NaN's bits is a change. Each difference carries the path that names it
// (client/forms/value_path.h), so that get, set and remove take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

struct ValueDifference {
  enum class Kind {
    kChanged,
    kAdded,
    kRemoved,
    // Two lists too unlike to align within the cost cap: their entries
    // follow, compared by position.
    kByPosition,
  };
  Kind kind;
  std::string path;    // empty for the whole value
  std::string before;  // the values in the caller's form; empty when added
  std::string after;   // empty when removed
  // A long string's change: before and after are excerpts around the first
  // difference, at this position (from 1) of the strings' characters.
  size_t firstDifference = 0;
  size_t beforeLength = 0;  // of the whole strings, with firstDifference
  size_t afterLength = 0;
};

// How the caller writes a value of the host (value text, JSON).
using ValueWriter = std::function<std::string(hostsim::Host& host, const HostValue& value)>;

struct DiffSide {
  hostsim::Host& host;
  const HostValue& value;
};

struct DiffLimits {
  // The lists left once their common start and end are set aside are
  // aligned when the product of their lengths is at most this; beyond it
  // they are compared by position.
  uint64_t alignCost = 25'000'000;
  // A string of more characters than this shows its change by excerpts.
  size_t longString = 80;
  size_t excerpt = 24;  // characters of each excerpt before the difference
};

// In the order of the first value's entries, each property list's own
// properties that only the second value has after them; a list's entries
// in the order of the edit that turns one into the other.
std::vector<ValueDifference> DiffValues(const DiffSide& first, const DiffSide& second,
                                        const ValueWriter& write, const DiffLimits& limits = {});

}  // namespace client
