// The host's Lingo value and the small records that travel with it.
#pragma once

#include <cstdint>

// An 8-byte Lingo value, opaque to the module except for its payload word:
// an integer's or a symbol's number is kept there.
struct HostValue {
  uint32_t tag;      // the host's own word
  uint32_t payload;  // integer or symbol number; otherwise the host's
};
static_assert(sizeof(HostValue) == 8);

// The host's value of type code 0, which the reader sets without a host call.
inline constexpr HostValue kVoidValue = {2, 0};

// True for the record of kVoidValue, which holds no reference.
inline constexpr bool IsVoid(const HostValue& v) {
  return v.tag == kVoidValue.tag && v.payload == kVoidValue.payload;
}

// A host symbol: a 32-bit number, not reference-counted.
using HostSymbol = uint32_t;

// A classic movable memory handle: it points at a master pointer, which
// points at the block. Lock the handle to keep the block in place.
using HostHandle = void**;

struct HostPoint {
  int32_t v[2];  // in the host's order
};
static_assert(sizeof(HostPoint) == 8);

struct HostRect {
  int32_t v[4];  // in the host's order
};
static_assert(sizeof(HostRect) == 16);

// The two-word record of type code 11.
struct HostWordPair {
  uint32_t w[2];
};
static_assert(sizeof(HostWordPair) == 8);

// The 4-byte record of type code 18, kept as the host lays it out.
struct HostQuad {
  uint8_t bytes[4];
};
static_assert(sizeof(HostQuad) == 4);
