// Whether standard output is a terminal: a file's bytes are not written
// to one unasked.
#pragma once

namespace cli {

bool StandardOutputIsTerminal();
bool StandardInputIsTerminal();

}  // namespace cli
