// Reading and writing a file's bytes, and hex text for comparing bytes
// (a failing comparison then shows where the bytes differ).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Paths are UTF-8 text. Reading a missing file gives no bytes and a test
// failure.
Bytes readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const Bytes& bytes);

// "00 01 0A FF": upper-case pairs separated by single spaces.
std::string hexBytes(const Bytes& bytes);
// The bytes of hex text; spaces and line breaks between pairs are ignored.
Bytes bytesFromHex(std::string_view hex);
