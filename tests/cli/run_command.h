// Runs the stashbox command in-process, as its main() would, with the given
// standard input, and keeps what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cli_test {

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// args without the program name.
CommandRun runStashbox(const std::vector<std::string>& args, const std::string& input = {});

// A fresh, empty folder of the test's own, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The UTF-8 text of path() / name, as the command takes file names.
  std::string file(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

std::filesystem::path pathFromUtf8(const std::string& utf8);
std::string utf8FromPath(const std::filesystem::path& path);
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
