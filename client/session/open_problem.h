// Why a file cannot be opened for reading, asked of the operating system
// after the module's load failed: the module's code says only that the
// stream could not be opened.
#pragma once

#include <string>

namespace client {

// "permission denied", or another cause in the system's words; empty when
// the file opens, or holds nothing (the module says so itself).
std::string OpenProblem(const std::string& utf8Name);

}  // namespace client
