#include "cli/commands/output_folder.h"

#include <filesystem>
#include <system_error>

#include "cli/edge/command_result.h"
#include "client/session/utf8_path.h"

using hostsim::PathFromUtf8;
using hostsim::Utf8FromPath;

namespace cli {

std::string OutputFolderProblem(const std::string& output) {
  const std::filesystem::path folder = PathFromUtf8(output).parent_path();
  if (folder.empty()) return {};
  std::error_code failed;
  const std::filesystem::file_status status = std::filesystem::status(folder, failed);
  const std::string shown = ShownName(Utf8FromPath(folder));
  if (status.type() == std::filesystem::file_type::not_found) {
    return "the folder " + shown + " does not exist";
  }
  // Another failure (a folder that cannot be entered) is the write's to
  // answer, with its cause.
  if (failed || std::filesystem::is_directory(status)) return {};
  return shown + " is not a folder";
}

}  // namespace cli
