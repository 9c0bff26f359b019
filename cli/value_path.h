// Paths into a value, as get, set and remove take them: steps joined by
// dots. A step is a property name (#name without the #, matched as Lingo
// matches symbol properties, in any case), a quoted string for a string
// property ("two words"), or a position counted from 1 in a list or a
// property list.
//
//   window.size   recent.2   "file name".1
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"
#include "hostsim/host.h"

namespace cli {

struct PathStep {
  enum class Kind { kName, kString, kPosition };
  Kind kind = Kind::kName;
  std::string text;   // UTF-8 for names and strings
  std::string bytes;  // the same in Windows-1252, as Lingo holds it
  int32_t position = 0;
  std::string shown;  // as written in the path
};

// False with `problem` when the text is no path.
bool parsePath(std::string_view text, std::vector<PathStep>* steps, std::string* problem);

// The value at the path, holding a reference of its own; false with
// `problem` naming the step that has no value.
bool valueAt(hostsim::Host& host, const HostValue& root, const std::vector<PathStep>& steps,
             HostValue* found, std::string* problem);

// A copy of root with the value at the path replaced by `entry`, or added
// when only the last step is missing (a property, or the position just
// after the last entry of a list); with `entry` null, without the value at
// the path. The copy shares the untouched parts with root.
bool changedAt(hostsim::Host& host, const HostValue& root, const std::vector<PathStep>& steps,
               const HostValue* entry, HostValue* changed, std::string* problem);

}  // namespace cli
