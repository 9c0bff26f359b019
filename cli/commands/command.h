// The stashbox command: parses the command line and runs one subcommand.
#pragma once

#include <string>
#include <vector>

#include "cli/edge/streams.h"

namespace cli {

// args is the whole command line as UTF-8 text, the program name first.
// Returns the exit status (cli/edge/exit_status.h).
int RunCommand(const std::vector<std::string>& args, Streams& io);

}  // namespace cli
