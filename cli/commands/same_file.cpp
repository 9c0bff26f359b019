/*
 * Compares two names by the file they resolve to, not by their spelling, and also looks through
 * the direct entries of a folder.
 */
#include "cli/commands/same_file.h"

#include <filesystem>
#include <system_error>

#include "client/session/utf8_path.h"

using hostsim::PathFromUtf8;
using hostsim::Utf8FromPath;

namespace cli {

bool SameFile(const std::string& first, const std::string& second) {
  std::error_code failed;
  const bool same = std::filesystem::equivalent(PathFromUtf8(first), PathFromUtf8(second), failed);
  return !failed && same;
}

bool ReadsFile(const std::string& input, const std::string& name) {
  if (SameFile(input, name)) return true;
  std::error_code failed;
  if (!std::filesystem::is_directory(PathFromUtf8(input), failed)) return false;
  // A folder that cannot be opened yields the end iterator, so the answer is then false.
  for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(input), failed)) {
    if (SameFile(Utf8FromPath(entry.path()), name)) return true;
  }
  return false;
}

}  // namespace cli
