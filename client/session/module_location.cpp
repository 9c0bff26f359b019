/*
 * Lists the places where the module may lie and picks the first that exists.
 */
#include "client/session/module_location.h"

#include <filesystem>
#include <system_error>

#include "client/session/utf8_path.h"
#include "hostsim/loader/module_loader.h"

namespace client {

std::vector<std::string> ModulePlaces() {
  // From /opt/app/bin this gives /opt/app/lib/stashbox/ and the module's name; the ".." is folded
  // as text, without asking the file system.
  const std::filesystem::path installed = PathFromUtf8(loader::ExecutableDirectory()) / ".." /
                                          "lib" / "stashbox" / loader::ModuleFileName();
  return {loader::ModuleBesideExecutable(), Utf8FromPath(installed.lexically_normal())};
}

std::string DefaultModulePath() {
  const std::vector<std::string> places = ModulePlaces();
  for (const std::string& place : places) {
    std::error_code ignored;
    // With an error code given, exists answers false instead of throwing, so an unreadable place
    // is passed over.
    if (std::filesystem::exists(PathFromUtf8(place), ignored)) return place;
  }
  return places.front();  // the one a missing module is reported as
}

}  // namespace client
