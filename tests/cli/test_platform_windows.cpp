// Windows: the module's preferences folder is the system directory, which
// a test cannot move; under Wine it lies in the test's own Wine prefix.
#include <process.h>
#include <windows.h>

#include "tests/cli/run_command.h"

namespace cli_test {

int processId() { return _getpid(); }

std::filesystem::path usePrefsFolder(const std::filesystem::path& /*folder*/) {
  char directory[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryA(directory, sizeof directory);
  return std::filesystem::path(std::string(directory, length));
}

}  // namespace cli_test
