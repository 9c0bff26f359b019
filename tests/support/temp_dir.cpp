#include "temp_dir.h"

#include <chrono>
#include <random>
#include <stdexcept>
#include <system_error>

TempDir::TempDir() {
  // Tests run in parallel processes: the clock and the random device
  // together keep their names apart, and a name taken is never reused.
  std::random_device device;
  std::mt19937_64 random(
      device() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("stashbox-test-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempDir::file(std::string_view name) const {
  return Utf8FromPath(path_ / PathFromUtf8(name));
}
