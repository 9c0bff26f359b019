/*
 * Runs the command on string streams in place of the standard ones, so a test gets the status and
 * both outputs without a new process; small helpers read, write and count files.
 */
#include "tests/cli/run_command.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/commands/command.h"

namespace cli_test {

CommandRun runStashbox(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> commandLine{"stashbox"};
  commandLine.insert(commandLine.end(), args.begin(), args.end());
  std::istringstream in(input);
  std::ostringstream out, err;
  cli::Streams io{in, out, err};
  const int status = cli::RunCommand(commandLine, io);
  return {status, out.str(), err.str()};
}

std::string readBytes(const std::filesystem::path& path) {
  // Binary mode keeps Windows from translating line ends. A file that cannot be opened reads as an
  // empty string.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

long entriesBeside(const std::filesystem::path& folder) {
  long count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    count += entry.path().filename() == ".stashbox.lock" ? 0 : 1;
  }
  return count;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Opening this way empties an existing file first.
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

}  // namespace cli_test
