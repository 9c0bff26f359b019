// Paths into a value, as get, set, insert and remove take them: steps
// joined by dots. A step is
//   a property name       window       (#window, matched in any case, as
//                                       Lingo matches symbol properties)
//   a quoted string       "file name"  (a string property, matched exactly)
//   a position            2, -1        (from 1 at the start, from -1 at the
//                                       end, in a list or a property list)
//   a property's value    [7] [2.5] [#sym] ["name"]  (value text: a property
//                                       of any kind, equal as Lingo matches)
//
//   window.size   recent.-1   "file name".1   [7].name
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"
#include "hostsim/host.h"

namespace client {

struct PathStep {
  enum class Kind { kName, kString, kPosition, kKey };
  Kind kind = Kind::kName;
  std::string text;      // UTF-8 for names and strings; the value text of a key
  std::string bytes;     // names and strings in Windows-1252, as Lingo holds them
  int32_t position = 0;  // from 1, or from -1 at the end
  std::string shown;     // as written in the path
};

// False with `problem` when the text is no path; the host reads the value
// text of keys.
bool ParsePath(hostsim::Host& host, std::string_view text, std::vector<PathStep>* steps,
               std::string* problem);

// The value at the path, holding a reference of its own; false with
// `problem` naming the step that has no value.
bool ValueAt(hostsim::Host& host, const HostValue& root, const std::vector<PathStep>& steps,
             HostValue* found, std::string* problem);

enum class PathChange {
  kSet,     // replace the value at the path, or add it when only the last
            // step is missing (a property, or the position after the last)
  kInsert,  // put the value into a list before the position of the last step
            // (the position after the last appends)
  kRemove,  // take the value at the path out
};

// A copy of root changed at the path; `entry` is the new value (unused by
// kRemove). The copy shares the untouched parts with root.
bool ChangedAt(hostsim::Host& host, const HostValue& root, const std::vector<PathStep>& steps,
               PathChange how, const HostValue* entry, HostValue* changed, std::string* problem);

}  // namespace client
