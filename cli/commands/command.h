// The stashbox command: parses the command line and runs one subcommand.
#pragma once

#include <string>
#include <vector>

#include "client/session/streams.h"

namespace cli {

// args is the whole command line as UTF-8 text, the program name first.
// Returns the exit status (cli/exit_status.h).
int RunCommand(const std::vector<std::string>& args, client::Streams& io);

}  // namespace cli
