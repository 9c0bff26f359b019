#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/platform/editor.h"

extern char** environ;

namespace cli {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string EditorCommand() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    if (const std::string value = Setting(name); !value.empty()) return value;
  }
  return "vi";
}

bool RunEditor(const std::string& command, const std::string& file, int* status,
               std::string* problem) {
  // The shell reads the user's command; the file comes in as $1.
  const std::string script = command + " \"$1\"";
  const char* argv[] = {"sh", "-c", script.c_str(), "sh", file.c_str(), nullptr};
  pid_t child = 0;
  const int failed =
      posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
  if (failed != 0) {
    *problem = std::string("cannot start /bin/sh: ") + std::strerror(failed);
    return false;
  }
  int waited = 0;
  while (waitpid(child, &waited, 0) < 0) {
    if (errno != EINTR) {
      *problem = std::string("cannot wait for the editor: ") + std::strerror(errno);
      return false;
    }
  }
  *status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
  return true;
}

}  // namespace cli
