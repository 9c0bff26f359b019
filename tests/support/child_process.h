// A program in a process of its own, started without a shell, and its exit
// status: for tests that run the command while something else happens
// (another writer, a kill). POSIX only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ChildOptions {
  std::string input = "/dev/null";  // standard input
  std::string output = "/dev/null";
  std::string error = "/dev/null";  // created or emptied, mode 0600
  // The whole environment, one NAME=VALUE each; empty: this process's.
  std::vector<std::string> environment;
  bool ownProcessGroup = false;  // so that a signal to the group reaches its children
};

// Starts argv[0], looked up in PATH when it holds no slash; -1 when it
// cannot.
pid_t startChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// The exit status, or 128 and the signal for a process a signal ended; -1
// when pid is no child of this process.
int waitForChild(pid_t pid);
