#include "tests/cli/run_command.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/command.h"

namespace cli_test {

CommandRun runStashbox(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> commandLine{"stashbox"};
  commandLine.insert(commandLine.end(), args.begin(), args.end());
  std::istringstream in(input);
  std::ostringstream out, err;
  cli::Streams io{in, out, err};
  const int status = cli::runCommand(commandLine, io);
  return {status, out.str(), err.str()};
}

TempFolder::TempFolder() {
  static int serial = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base /
            ("stashbox-cli-test-" + std::to_string(processId()) + "-" + std::to_string(++serial));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::file(const std::string& name) const {
  return utf8FromPath(path_ / pathFromUtf8(name));
}

std::filesystem::path pathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string readBytes(const std::filesystem::path& path) {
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
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

}  // namespace cli_test
