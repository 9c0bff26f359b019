/*
 * Moves whole files in and out of byte vectors and turns bytes into hex text and back. Problems
 * are reported with ADD_FAILURE, which marks the running test as failed without stopping it, so a
 * caller carries on with empty or partial bytes.
 */
#include "file_bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "temp_dir.h"
#include "valuetext/hex_text.h"

Bytes readFileBytes(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open stays failed through the write, so this one check covers both.
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string hexBytes(const Bytes& bytes) {
  return valuetext::HexText(bytes.data(), bytes.size(), valuetext::HexDigits::kUpper, " ");
}

Bytes bytesFromHex(std::string_view hex) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Bytes bytes;
  // The first digit of a pair waits here, with -1 for none: "0A" stores 0, then pushes 0 * 16 + 10
  // = 10.
  int high = -1;
  for (char c : hex) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    const int d = digit(c);
    if (d < 0) {
      ADD_FAILURE() << "not hex: '" << c << "' in " << hex;
      return bytes;
    }
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) ADD_FAILURE() << "odd number of hex digits in " << hex;
  return bytes;
}
