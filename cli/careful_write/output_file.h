// -o FILE: the output of a subcommand kept in a file instead of going to
// standard output, where a redirect is awkward (a Windows shortcut, a
// program that starts the command without a shell).
#pragma once

#include <string>

#include "cli/edge/command_result.h"

namespace cli {

// Writes the bytes to the file (UTF-8 name) as set writes a file
// (cli/careful_write/safe_write.h): in its place at once, so that a reader never sees it
// half written and a failure leaves the old file. Any failure is the
// output not written (exit status 3).
CallResult WriteOutputFile(const std::string& name, const std::string& bytes);

// The bytes to a file through the careful write, after each platform has
// taken the names that hold no file (output_file_posix.cpp, _windows.cpp).
CallResult WriteOutputCarefully(const std::string& name, const std::string& bytes);

}  // namespace cli
