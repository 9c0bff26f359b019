// POSIX: arguments arrive as bytes, which are UTF-8 on every system we
// support, and the standard streams never translate.
#include <stdlib.h>

#include <cstdlib>

#include "cli/platform/platform.h"

namespace cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

std::string MakePrivateFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/stashbox-XXXXXX";
  // mkdtemp makes the folder with mode 0700, under a name nobody could
  // have taken before.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace cli
