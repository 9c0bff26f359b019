// File names travel as UTF-8 text through the host, the command and the
// tests; the file system library takes them as paths. The one conversion
// both ways.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hostsim {

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace hostsim
