// POSIX: arguments arrive as bytes, which are UTF-8 on every system we
// support, and the standard streams never translate.
#include <signal.h>

#include "cli/platform/platform.h"

namespace cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

void SetUpSignals() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace cli
