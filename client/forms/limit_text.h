// A broken limit in words, the same in every front end: "a list of 70000
// entries, at most 65,535". It says which part of the value breaks which
// bound of the format, as the value's other forms say what it holds.
#pragma once

#include <string>

#include "client/session/outcome.h"

namespace client {

std::string LimitText(const BrokenLimit& limit);

}  // namespace client
