// Plain files of the C library, for the sides of the comparison that do
// not go through the host.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// Creates or truncates the file and writes the bytes in one call.
bool WriteWholeFile(const std::string& path, const char* data, size_t size);
// Reads the whole file in one call into a buffer of its size.
std::vector<char> ReadWholeFile(const std::string& path);

}  // namespace bench
