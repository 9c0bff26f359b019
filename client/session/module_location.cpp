/*
 * Picks the first module path that exists, beside the executable before the installed place. A
 * probe that ends in an error counts as not found.
 */
#include "client/session/module_location.h"

#include <filesystem>
#include <system_error>

#include "client/session/utf8_path.h"
#include "hostsim/loader/module_loader.h"

namespace client {

std::string DefaultModulePath() {
  const std::string beside = loader::ModuleBesideExecutable();
  std::error_code ignored;
  if (std::filesystem::exists(PathFromUtf8(beside), ignored)) return beside;
  const std::filesystem::path installed = PathFromUtf8(loader::ExecutableDirectory()) / ".." /
                                          "lib" / "stashbox" / loader::ModuleFileName();
  if (std::filesystem::exists(installed, ignored)) {
    // Normalizing folds the "..": /opt/bin/../lib/stashbox becomes /opt/lib/stashbox.
    return Utf8FromPath(installed.lexically_normal());
  }
  return beside;  // the one a missing module is reported as
}

}  // namespace client
