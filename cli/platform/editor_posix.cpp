#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// While the editor runs, Ctrl+C and Ctrl+\\ reach the editor, which the
// terminal's keys are for, and not the command, which would end with the
// text still open in the editor (as git and crontab do). A hangup or
// SIGTERM ends the command as before; the temporary folder keeps the text
// then (temporary_folder.h).
class KeysLeftToTheEditor {
 public:
  KeysLeftToTheEditor() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < kSignals; ++i) {
      installed_[i] = sigaction(kKeySignals[i], &ignore, &before_[i]) == 0;
    }
  }
  ~KeysLeftToTheEditor() {
    for (int i = 0; i < kSignals; ++i) {
      if (installed_[i]) sigaction(kKeySignals[i], &before_[i], nullptr);
    }
  }

 private:
  static constexpr int kKeySignals[] = {SIGINT, SIGQUIT};
  static constexpr int kSignals = 2;
  struct sigaction before_[kSignals];
  bool installed_[kSignals] = {};
};

}  // namespace

std::string EditorCommand() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    if (const std::string value = Setting(name); !value.empty()) return value;
  }
  return "vi";
}

bool RunEditor(const std::string& command, const std::string& file, int inherited, int* status,
               std::string* problem) {
  // The shell reads the user's command; the file comes in as $1.
  const std::string script = command + " \"$1\"";
  const char* argv[] = {"sh", "-c", script.c_str(), "sh", file.c_str(), nullptr};
  pid_t child = 0;
  // Every descriptor of the command's but these is closed on exec; a dup2
  // onto itself keeps `inherited` open in the editor alone.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inherited > STDERR_FILENO) posix_spawn_file_actions_adddup2(&actions, inherited, inherited);
  // The command ignores SIGXFSZ (a write past the size limit is reported,
  // not a kill) and blocks signals while it tidies: the editor gets none
  // of that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int failed =
      posix_spawn(&child, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    *problem = std::string("cannot start /bin/sh: ") + std::strerror(failed);
    return false;
  }
  // Only once the editor runs: it must not start with the keys ignored.
  const KeysLeftToTheEditor keys;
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
