/*
 * Asks isatty whether standard output or standard input is a terminal.
 */
#include <unistd.h>

#include "cli/platform/terminal.h"

namespace cli {

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

}  // namespace cli
