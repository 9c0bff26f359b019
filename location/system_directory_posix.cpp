/*
 * Builds the preferences folder path from the environment, then copies it whole or not at all.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "location/system_directory.h"

namespace {

// Relative values are invalid for these variables and are ignored.
bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string ConfigurationFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (IsAbsolute(configHome)) return configHome;
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return std::string(home) + "/.config";
  return {};
}

}  // namespace

uint32_t SystemDirectory(char* buffer, uint32_t size) {
  std::string folder;
  try {
    folder = ConfigurationFolder();
  } catch (...) {
    // Building the string can throw for lack of memory; the caller then sees the same 0 as for no
    // folder.
    return 0;
  }
  if (folder.empty()) return 0;
  const auto length = static_cast<uint32_t>(folder.size());
  // With size 256, 255 characters fit beside the zero; 256 return 257, which LocateFile's length
  // check refuses.
  if (length >= size) return length + 1;
  std::memcpy(buffer, folder.c_str(), length + 1);
  return length;
}

char SystemDirectorySeparator(const char* /*directory*/) { return '/'; }
