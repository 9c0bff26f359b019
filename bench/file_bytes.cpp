/*
 * Writes and reads a whole file with a single C library call each, in binary mode so that the
 * bytes pass unchanged.
 */
#include "bench/file_bytes.h"

#include <cstdio>
#include <filesystem>

namespace bench {

bool WriteWholeFile(const std::string& path, const char* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  // fclose stands first so that the file is closed after a short write too; its own flush can
  // still fail.
  return std::fclose(f) == 0 && written;
}

std::vector<char> ReadWholeFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::vector<char> bytes(error ? 0 : size);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

}  // namespace bench
