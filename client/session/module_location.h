// Where the command finds the module when --module names none: beside the
// program, as the build leaves them, or in ../lib/stashbox/ from the
// program's folder, as cmake --install puts them.
#pragma once

#include <string>
#include <vector>

namespace client {

// Every place looked, in the order looked.
std::vector<std::string> ModulePlaces();

// The first place that holds a file, else the first place.
std::string DefaultModulePath();

}  // namespace client
