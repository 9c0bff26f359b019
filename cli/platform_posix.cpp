// POSIX: arguments arrive as bytes, which are UTF-8 on every system we
// support, and the standard streams never translate.
#include "cli/platform.h"

namespace cli {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void useBinaryStandardStreams() {}

}  // namespace cli
