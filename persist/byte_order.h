// Byte order of the saved-value file.
//
// Every 16- and 32-bit integer in a file is stored most significant byte
// first, whatever the machine's own order; a double is stored as its IEEE
// 754 bit pattern, sign and exponent byte first. These helpers write and
// read those fields as explicit byte shifts, so they give the same bytes on
// every machine and never cast a record onto the bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline void StoreBe16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v >> 8);
  out[1] = static_cast<uint8_t>(v);
}

inline void StoreBe32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v >> 24);
  out[1] = static_cast<uint8_t>(v >> 16);
  out[2] = static_cast<uint8_t>(v >> 8);
  out[3] = static_cast<uint8_t>(v);
}

inline uint16_t LoadBe16(const uint8_t* in) { return static_cast<uint16_t>((in[0] << 8) | in[1]); }

inline uint32_t LoadBe32(const uint8_t* in) {
  return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
         (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

// Reverses the first n bytes of buffer in place (n from 1 to 127). On the
// little-endian machines the module runs on, this turns the 8 bytes of a
// double into their stored order and back.
inline void ReverseBytes(void* buffer, int8_t n) {
  if (n < 1) return;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const int last = n - 1;
  for (int i = 0; i <= last / 2; ++i) {
    const uint8_t b = bytes[i];
    bytes[i] = bytes[last - i];
    bytes[last - i] = b;
  }
}

// A stored double, sign and exponent byte first. Always inline: on 32-bit
// x86 a double returned from a call passes through the x87 unit, which
// would quiet a signalling NaN; kept in memory, its bits stay as stored.
[[gnu::always_inline]] inline double LoadDouble(const uint8_t* stored) {
  uint8_t b[8];
  std::memcpy(b, stored, sizeof(b));
  ReverseBytes(b, sizeof(b));
  double number;
  std::memcpy(&number, b, sizeof(number));
  return number;
}

// The bits taken as one word and reversed at once, the bytes that
// ReverseBytes would give: one instruction where the bytes stored one by
// one and reversed in place took some thirty.
[[gnu::always_inline]] inline void StoreDouble(uint8_t* out, double number) {
  uint64_t bits;
  static_assert(sizeof(bits) == sizeof(number));
  std::memcpy(&bits, &number, sizeof(bits));
  bits = __builtin_bswap64(bits);
  std::memcpy(out, &bits, sizeof(bits));
}

// Doubles go through ReverseBytes, which is right only where the machine
// keeps numbers least significant byte first, as both targets do.
static_assert(std::endian::native == std::endian::little);
