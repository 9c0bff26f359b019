// The saved-value file: one Lingo value, the same bytes on every platform.
// persist/FORMAT.md is the format's document: the byte layout of the header,
// every value record and the symbol table, with a worked example.
//
//   OFFSET  SIZE  DESCRIPTION
//        0     2  version, 1
//        2     2  header size field, 4 (compared, never used to find the value)
//        4     4  symbol table position: byte offset of the table
//        8     4  symbol count: entries in the table
//       12     -  one value record: a 4-byte type code, then its payload
//     (pos)    -  the symbol table: per entry a 2-byte length L, then L bytes
//                 of name in Mac Roman ending with its zero byte
//
// Every integer is big-endian (persist/byte_order.h); doubles are IEEE 754,
// sign and exponent byte first; text is Mac Roman (persist/text_conversion.h).
// The numbers below are on disk and never change.
#pragma once

#include <cstdint>

#include "host/value_types.h"

namespace format {

inline constexpr uint16_t kVersion = 1;
inline constexpr uint16_t kHeaderSizeField = 4;

// Header offsets.
inline constexpr uint32_t kVersionOffset = 0;
inline constexpr uint32_t kHeaderSizeOffset = 2;
inline constexpr uint32_t kTablePositionOffset = 4;
inline constexpr uint32_t kSymbolCountOffset = 8;
inline constexpr uint32_t kValueOffset = 12;  // where the value record always begins

// Field widths.
inline constexpr uint32_t kTypeCodeSize = 4;
inline constexpr uint32_t kCountSize = 2;  // entries of a list or property list
inline constexpr uint32_t kSymbolIndexSize = 2;
inline constexpr uint32_t kLengthSize = 4;      // codes 3, 5 and 20
inline constexpr uint32_t kNameLengthSize = 2;  // a symbol table entry's length

// The smallest value record (code 0, type code only), so the table can
// begin no earlier than this.
inline constexpr uint32_t kSmallestTablePosition = kValueOffset + kTypeCodeSize;
// The smallest symbol table entry: its length and at least the zero byte.
inline constexpr uint32_t kSmallestNameEntry = kNameLengthSize + 1;

// Value type codes as they stand in front of every record; they are the
// host's own codes. Codes 4, 13, 14, 15 and every code above 20 are not
// storable: such a record keeps its own code and holds the index of the
// symbol #unknown.
inline constexpr ValueType kVoid = kTypeVoid;          // no payload
inline constexpr ValueType kInteger = kTypeInteger;    // signed 32-bit
inline constexpr ValueType kSymbol = kTypeSymbol;      // 16-bit symbol index
inline constexpr ValueType kString = kTypeString;      // length L, L bytes ending with zero
inline constexpr ValueType kHandle5 = kTypeHandle5;    // length L, L bytes as the handle holds them
inline constexpr ValueType kFloat = kTypeFloat;        // 8-byte double
inline constexpr ValueType kList = kTypeList;          // 16-bit count N, N records
inline constexpr ValueType kPoint = kTypePoint;        // two signed 32-bit integers
inline constexpr ValueType kRect = kTypeRect;          // four signed 32-bit integers
inline constexpr ValueType kPropList = kTypePropList;  // 16-bit count N, N property/value pairs
inline constexpr ValueType kPair11 = kTypePair11;      // two 32-bit words
inline constexpr ValueType kShort12 = kTypeShort12;    // signed 16-bit
inline constexpr ValueType kShort16 = kTypeShort16;    // signed 16-bit
inline constexpr ValueType kShort17 = kTypeShort17;    // signed 16-bit
inline constexpr ValueType kQuad18 = kTypeQuad18;      // 4 bytes in the host's own order
inline constexpr ValueType kDouble19 = kTypeDouble19;  // 8-byte double
inline constexpr ValueType kHandle20 = kTypeHandle20;  // length L, L bytes as the handle holds them
inline constexpr ValueType kLastStorable = kTypeLastKnown;

// Limits.
inline constexpr uint32_t kMaxEntries = 65535;  // the 16-bit count of a list
inline constexpr uint32_t kMaxSymbols = 65536;  // every 16-bit index
// A name is taken from the host through a 63-byte buffer: 62 characters
// and the zero byte.
inline constexpr int32_t kSymbolTextBufferSize = 63;
inline constexpr uint32_t kMaxSymbolNameLength = kSymbolTextBufferSize - 1;

// How many lists may be nested in one another, counting the outermost; the
// writer refuses a deeper value and the reader a deeper file. The writer
// and reader recurse once per level, so this keeps the deepest value well
// inside a 1 MiB stack on 32-bit Windows; a list that contains itself is
// refused by the same bound.
inline constexpr uint32_t kMaxNesting = 1000;

}  // namespace format
