// Questions about a name that a writing subcommand asks before it writes:
// each answered, on POSIX, from the folder that a walk of the path holds
// (path_walk_posix.h) and the last part in it, never by handing the whole
// path to the system again, so that the answer and the write that follows
// concern the same folder. Elsewhere the file system is asked by name.
#pragma once

#include <string>

namespace cli {

// Something is at the name (a file, folder, FIFO ...).
bool NameExists(const std::string& name);
// The name holds a folder, a FIFO, a device, a socket: no regular file.
bool HoldsNoRegularFile(const std::string& name);
// The two names reach one existing file.
bool NamesSameFile(const std::string& first, const std::string& second);

}  // namespace cli
