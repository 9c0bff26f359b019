#include <unistd.h>

#include "cli/platform/terminal.h"

namespace cli {

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace cli
