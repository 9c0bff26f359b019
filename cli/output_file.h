// -o FILE: the output of a subcommand kept in a file instead of going to
// standard output, where a redirect is awkward (a Windows shortcut, a
// program that starts the command without a shell).
#pragma once

#include <ostream>
#include <string>

namespace cli {

// Writes the bytes to the file (UTF-8 name) as set writes a file
// (cli/safe_write.h): in its place at once, so that a reader never sees it
// half written and a failure leaves the old file. False (reported) on
// failure.
bool WriteOutputFile(const std::string& name, const std::string& bytes, std::ostream& err);

}  // namespace cli
