/*
 * Asks std::filesystem about each name directly. The error_code overloads keep a failed look from
 * throwing, and an error then counts as a no.
 */
#include <filesystem>
#include <system_error>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/walked_names.h"
#include "cli/platform/wide_text_windows.h"
#include "client/session/file_kind.h"
#include "client/session/utf8_path.h"

namespace cli {

using hostsim::PathFromUtf8;

bool NameExists(const std::string& name) {
  std::error_code failed;
  return std::filesystem::exists(PathFromUtf8(name), failed) && !failed;
}

bool HoldsNoRegularFile(const std::string& name) {
  // A device name (NUL, CON ...) is written as a device, in any folder.
  return IsReservedDeviceName(name) || client::NotRegularFile(name).has_value();
}

// Compares the files reached, not the spelling, so a path through a link matches the direct one; a
// missing file never matches.
bool NamesSameFile(const std::string& first, const std::string& second) {
  std::error_code failed;
  const bool same = std::filesystem::equivalent(PathFromUtf8(first), PathFromUtf8(second), failed);
  return !failed && same;
}

}  // namespace cli
