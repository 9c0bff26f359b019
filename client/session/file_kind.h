// What a name holds when it is not a regular file. The module reads only
// regular files; the command asks first, so that a named pipe, a device or
// a folder is never opened (a pipe would wait for a writer, /dev/zero
// would never end).
#pragma once

#include <optional>
#include <string>

namespace client {

enum class FileKind { kFolder, kNamedPipe, kDevice, kSocket, kOther };

// What the name holds; nothing for a regular file and for a name that
// holds nothing (the module's load then says so itself).
std::optional<FileKind> NotRegularFile(const std::string& utf8Name);

}  // namespace client
