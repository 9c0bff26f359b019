// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "hostsim/files/utf8_path.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` in the folder, as UTF-8 text.
  std::string file(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Paths from UTF-8 text and back, on every platform.
using hostsim::PathFromUtf8;
using hostsim::Utf8FromPath;
