// Why a file cannot be opened for reading, asked of the operating system
// after the module's load failed: the module's code says only that the
// stream could not be opened.
#pragma once

#include <string>

namespace client {

// The system's error number (errno) for opening the file to read; 0 when it
// opens, holds nothing (the module says so itself) or holds no regular
// file (never opened: a named pipe would wait for a writer).
int OpenProblem(const std::string& utf8Name);

}  // namespace client
