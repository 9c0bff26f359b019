// What a name holds when it is not a regular file. The module reads only
// regular files; the command asks first, so that a named pipe, a device or
// a folder is never opened (a pipe would wait for a writer, /dev/zero
// would never end).
#pragma once

#include <optional>
#include <string>

namespace client {

// "a named pipe", "a device", "a folder", "a socket" or "not a regular
// file"; nothing for a regular file and for a name that holds nothing
// (the module's load then says so itself).
std::optional<std::string> NotRegularFile(const std::string& utf8Name);

}  // namespace client
