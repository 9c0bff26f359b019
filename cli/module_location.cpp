/*
 * Picks the path the module is loaded from: beside the executable if a file exists there, else the
 * installed lib/stashbox folder.
 */
#include "cli/module_location.h"

#include <filesystem>
#include <system_error>

#include "cli/utf8_path.h"
#include "hostsim/loader/module_loader.h"

namespace cli {

std::string defaultModulePath() {
  const std::string beside = loader::moduleBesideExecutable();
  std::error_code ignored;
  if (std::filesystem::exists(pathFromUtf8(beside), ignored)) return beside;
  const std::filesystem::path installed = pathFromUtf8(loader::executableDirectory()) / ".." /
                                          "lib" / "stashbox" / loader::moduleFileName();
  if (std::filesystem::exists(installed, ignored)) {
    // Normalizing folds the "..": /usr/bin/../lib/stashbox becomes /usr/lib/stashbox.
    return utf8FromPath(installed.lexically_normal());
  }
  return beside;  // the one a missing module is reported as
}

}  // namespace cli
