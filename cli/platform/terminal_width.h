// How wide the terminal that standard output goes to is, so that explain's
// lines can be cut to it.
#pragma once

#include <cstddef>

namespace cli {

// Characters per line when standard output is a terminal (its window
// size, else COLUMNS, else 80); 0 when it is a file or a pipe.
size_t TerminalWidth();

}  // namespace cli
