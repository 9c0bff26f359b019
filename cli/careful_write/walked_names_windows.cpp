#include <filesystem>
#include <system_error>

#include "cli/careful_write/walked_names.h"
#include "client/session/file_kind.h"
#include "client/session/utf8_path.h"

namespace cli {

bool NameExists(const std::string& name) {
  std::error_code failed;
  return std::filesystem::exists(PathFromUtf8(name), failed) && !failed;
}

bool HoldsNoRegularFile(const std::string& name) {
  return client::NotRegularFile(name).has_value();
}

bool NamesSameFile(const std::string& first, const std::string& second) {
  std::error_code failed;
  const bool same = std::filesystem::equivalent(PathFromUtf8(first), PathFromUtf8(second), failed);
  return !failed && same;
}

}  // namespace cli
