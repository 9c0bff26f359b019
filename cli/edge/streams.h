// The command's standard streams, passed down so that tests can run the
// whole command in-process.
#pragma once

#include <istream>
#include <ostream>

namespace cli {

struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // Standard output is a terminal, and `out` goes to it.
  bool outIsTerminal = false;
  // Standard input is a terminal, where the user can answer a question.
  bool inIsTerminal = false;
};

}  // namespace cli
