// The words of a diff: one line for each difference, as `stashbox diff`
// prints it and the page's API answers it, and the name of each kind of
// difference, as the JSON form and the API's data give it.
#pragma once

#include <string>

#include "client/forms/value_diff.h"

namespace client {

// Put around what goes (removed), what comes (added) and a note; `plain`
// ends each. All empty for plain text.
struct DiffColours {
  std::string removed, added, note, plain;
};

// "changed", "added", "removed" or "compared by position".
const char* DifferenceKindName(ValueDifference::Kind kind);

// The difference's line, without its line end.
std::string DifferenceLine(const ValueDifference& difference, const DiffColours& colours = {});

}  // namespace client
