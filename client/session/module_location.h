// Where the command finds the module when --module names none: beside the
// program, as the build leaves them, or in ../lib/stashbox/ from the
// program's folder, as cmake --install puts them.
#pragma once

#include <string>

namespace client {

std::string DefaultModulePath();

}  // namespace client
