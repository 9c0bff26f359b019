// The stashbox command: a host program around the stashBox module.
#include <exception>
#include <iostream>

#include "cli/commands/command.h"
#include "cli/edge/exit_status.h"
#include "cli/platform/platform.h"
#include "cli/platform/terminal.h"

int main(int argc, char** argv) {
  // Comes before any output, since on Windows it switches the streams to binary and may replace
  // the buffers under std::cout and std::cerr.
  cli::UseBinaryStandardStreams();
  cli::Streams io{std::cin, std::cout, std::cerr, cli::StandardOutputIsTerminal(),
                  cli::StandardInputIsTerminal()};
  // Converting the arguments can throw too, so it happens inside the try.
  try {
    return cli::RunCommand(cli::Utf8Arguments(argc, argv), io);
  } catch (const std::exception& e) {
    std::cerr << "stashbox: internal error: " << e.what() << '\n';
    return cli::kExitModuleFault;
  }
}
