// POSIX: the module's preferences folder is $XDG_CONFIG_HOME, which a test
// may point anywhere.
#include <unistd.h>

#include <cstdlib>

#include "tests/cli/run_command.h"

namespace cli_test {

int processId() { return static_cast<int>(getpid()); }

std::filesystem::path usePrefsFolder(const std::filesystem::path& folder) {
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return folder;
}

}  // namespace cli_test
