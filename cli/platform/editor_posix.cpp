/*
 * Finds the user's editor command, runs it through /bin/sh and waits for it to end. Meanwhile a
 * TextKeptOnSignal object directs SIGHUP and SIGTERM to a handler that prints a notice, and its
 * destructor puts the former actions back. The notice and those actions are file-wide state, so
 * only one such object may live at a time.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "cli/platform/editor.h"

extern char** environ;

namespace cli {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// While the editor runs, a hangup (the terminal closed) or a SIGTERM ends
// the command with the text left where the editor has it, and says where:
// what the user typed is not lost.
char gNotice[4096];
constexpr int kEndingSignals[] = {SIGHUP, SIGTERM};
constexpr int kSignals = 2;
struct sigaction gBefore[kSignals];

// A signal handler may use only a few calls, so the notice is composed beforehand and just written
// here.
void SayWhereTheTextIs(int signal) {
  const ssize_t ignored = write(STDERR_FILENO, gNotice, std::strlen(gNotice));
  (void)ignored;
  for (int i = 0; i < kSignals; ++i) {
    if (kEndingSignals[i] == signal) sigaction(signal, &gBefore[i], nullptr);
  }
  // The signal is blocked while its handler runs, so this one arrives on return and meets the
  // restored action, by default the end of the process.
  raise(signal);
}

class TextKeptOnSignal {
 public:
  explicit TextKeptOnSignal(const std::string& file) {
    const std::string notice = "\nstashbox: the edited text is kept in " + file + "\n";
    const size_t length = std::min(notice.size(), sizeof gNotice - 1);
    std::memcpy(gNotice, notice.data(), length);
    gNotice[length] = '\0';
    for (int i = 0; i < kSignals; ++i) {
      struct sigaction action = {};
      action.sa_handler = SayWhereTheTextIs;
      sigemptyset(&action.sa_mask);
      // The former action is stored before the handler goes in, because the handler reads it.
      sigaction(kEndingSignals[i], nullptr, &gBefore[i]);
      // A signal already ignored, as SIGHUP is under nohup, stays ignored.
      installed_[i] = gBefore[i].sa_handler != SIG_IGN &&
                      sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
  }
  ~TextKeptOnSignal() {
    for (int i = 0; i < kSignals; ++i) {
      if (installed_[i]) sigaction(kEndingSignals[i], &gBefore[i], nullptr);
    }
  }

 private:
  bool installed_[kSignals] = {};
};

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
  // The second "sh" becomes $0, which makes the file $1.
  const char* argv[] = {"sh", "-c", script.c_str(), "sh", file.c_str(), nullptr};
  const TextKeptOnSignal kept(file);
  pid_t child = 0;
  // posix_spawn returns the error number itself and need not set errno.
  const int failed =
      posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
  if (failed != 0) {
    *problem = std::string("cannot start /bin/sh: ") + std::strerror(failed);
    return false;
  }
  // Holds the raw wait status: an exit with 3 gives 3, death by SIGKILL (9) gives 128 + 9 = 137.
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
