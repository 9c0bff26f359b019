/*
 * Starts a program through posix_spawnp with its three standard streams redirected to files, and
 * later collects its exit status. startChild returns the pid without waiting; the caller passes
 * that pid to waitForChild once, since a successful wait reaps the child. A failed start and a
 * failed wait both come back as -1.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// The pointers refer into texts, which must outlive the result and stay unchanged; the closing
// null is the end mark that argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

pid_t startChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  if (argv.empty()) return -1;
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = options.environment;
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(environment);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, options.input.c_str(), O_RDONLY, 0);
  // There is no O_CREAT here, so the output file must exist before the call.
  posix_spawn_file_actions_addopen(&files, 1, options.output.c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, options.error.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.ownProcessGroup) {
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  }
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argp[0], &files, &attributes, argp.data(),
                                  options.environment.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

int waitForChild(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
