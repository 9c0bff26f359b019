// Runs the stashbox command in-process, as its main() would, with the given
// standard input, and keeps what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "hostsim/files/utf8_path.h"
// The tests of the command make their folders with TempDir, as every test
// program does.
#include "tests/support/temp_dir.h"

namespace cli_test {

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// args without the program name.
CommandRun runStashbox(const std::vector<std::string>& args, const std::string& input = {});

using hostsim::PathFromUtf8;
using hostsim::Utf8FromPath;
std::string readBytes(const std::filesystem::path& path);
// The names in the folder, but for the file that the command's writers lock
// on Windows, which stays there for the next writer.
long entriesBeside(const std::filesystem::path& folder);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

// Differs by platform:
int processId();
// Points the preferences folder that the module uses at `folder` where the
// platform lets a test choose it, and returns the folder the module uses.
std::filesystem::path usePrefsFolder(const std::filesystem::path& folder);

}  // namespace cli_test
