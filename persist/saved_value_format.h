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
inline constexpr uint32_t kWordSize = 4;        // integers, words of points, rects, pairs
inline constexpr uint32_t kShortSize = 2;       // the 16-bit numbers of codes 12, 16, 17
inline constexpr uint32_t kDoubleSize = 8;      // codes 6 and 19
inline constexpr uint32_t kHostBytesSize = 4;   // code 18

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

// The shape of a record's payload. Every form of a value (the writer, the
// reader, the file walker, JSON, value text) walks this one list; each keeps
// its own words for a kind.
enum class Payload : uint8_t {
  kNone,         // code 0: the type code alone
  kInt32,        // one signed 32-bit integer
  kSymbolIndex,  // a 16-bit index into the symbol table
  kText,         // a 32-bit length L, then L bytes of Mac Roman ending with a zero byte
  kHandleBytes,  // a 32-bit length L, then L bytes as the host's handle holds them
  kDouble,       // an 8-byte IEEE 754 double, sign and exponent byte first
  kList,         // a 16-bit count N, then N records
  kPropList,     // a 16-bit count N, then N pairs: a property record, then its value's
  kWords,        // `words` 32-bit words, in the host record's order
  kInt16,        // one signed 16-bit number
  kHostBytes4,   // 4 bytes exactly as the host's record holds them, no change of order
  kUnstorable,   // a 16-bit index of the symbol #unknown, read back as that symbol
};

struct RecordKind {
  ValueType code;
  Payload payload;
  // Bytes that follow the type code and never vary: the whole payload of a
  // fixed-size kind, the length field of a text or handle, the count of a
  // list. Variable parts (the L bytes, the N records) come on top.
  uint32_t fixedSize;
  uint32_t words;  // kWords only: how many 32-bit words
};

inline constexpr RecordKind kStorableKinds[] = {
    {kVoid, Payload::kNone, 0, 0},
    {kInteger, Payload::kInt32, kWordSize, 0},
    {kSymbol, Payload::kSymbolIndex, kSymbolIndexSize, 0},
    {kString, Payload::kText, kLengthSize, 0},
    {kHandle5, Payload::kHandleBytes, kLengthSize, 0},
    {kFloat, Payload::kDouble, kDoubleSize, 0},
    {kList, Payload::kList, kCountSize, 0},
    {kPoint, Payload::kWords, 2 * kWordSize, 2},
    {kRect, Payload::kWords, 4 * kWordSize, 4},
    {kPropList, Payload::kPropList, kCountSize, 0},
    {kPair11, Payload::kWords, 2 * kWordSize, 2},
    {kShort12, Payload::kInt16, kShortSize, 0},
    {kShort16, Payload::kInt16, kShortSize, 0},
    {kShort17, Payload::kInt16, kShortSize, 0},
    {kQuad18, Payload::kHostBytes4, kHostBytesSize, 0},
    {kDouble19, Payload::kDouble, kDoubleSize, 0},
    {kHandle20, Payload::kHandleBytes, kLengthSize, 0},
};

namespace detail {

// kStorableKinds by code, the gaps (4, 13, 14, 15) not storable.
constexpr auto KindsByCode() {
  struct Table {
    RecordKind byCode[kLastStorable + 1];
  } table = {};
  for (uint32_t code = 0; code <= kLastStorable; ++code) {
    table.byCode[code] = {code, Payload::kUnstorable, kSymbolIndexSize, 0};
  }
  for (const RecordKind& kind : kStorableKinds) table.byCode[kind.code] = kind;
  return table;
}
inline constexpr auto kKindsByCode = KindsByCode();

}  // namespace detail

// What a record of any type code holds: 4, 13, 14, 15 and every code above
// 20 hold the index of #unknown.
constexpr RecordKind KindOf(uint32_t code) {
  if (code <= kLastStorable) return detail::kKindsByCode.byCode[code];
  return {code, Payload::kUnstorable, kSymbolIndexSize, 0};
}

constexpr bool IsStorable(uint32_t code) { return KindOf(code).payload != Payload::kUnstorable; }

// The fixed part of a kind's payload, as a constant.
template <uint32_t code>
inline constexpr uint32_t kFixedSize = KindOf(code).fixedSize;

// The table's sizes are the fields' widths.
static_assert(kFixedSize<kString> == kLengthSize && kFixedSize<kHandle5> == kLengthSize &&
              kFixedSize<kHandle20> == kLengthSize);
static_assert(kFixedSize<kList> == kCountSize && kFixedSize<kPropList> == kCountSize);
static_assert(kFixedSize<kSymbol> == kSymbolIndexSize && kFixedSize<4> == kSymbolIndexSize);
// The largest fixed payload, a rect's four words.
inline constexpr uint32_t kLargestFixedSize = kFixedSize<kRect>;
constexpr bool FixedSizesFit() {
  for (const RecordKind& kind : kStorableKinds) {
    if (kind.fixedSize > kLargestFixedSize) return false;
    if (kind.payload == Payload::kWords && kind.fixedSize != kWordSize * kind.words) return false;
  }
  return true;
}
static_assert(FixedSizesFit());

// Limits.
inline constexpr uint32_t kMaxEntries = 65535;  // the 16-bit count of a list
inline constexpr uint32_t kMaxSymbols = 65536;  // every 16-bit index
// A name is taken from the host through a 63-byte buffer: 62 characters
// and the zero byte.
inline constexpr int32_t kSymbolTextBufferSize = 63;
inline constexpr uint32_t kMaxSymbolNameLength = kSymbolTextBufferSize - 1;
// A loader reads each name into a 256-byte buffer: a stored name length
// (its zero byte counted) of 1 to 256 is the most a reader accepts.
inline constexpr uint32_t kMaxStoredNameLength = 256;

// How many lists may be nested in one another, counting the outermost; the
// writer refuses a deeper value and the reader a deeper file. The writer
// and reader recurse once per level, so this keeps the deepest value well
// inside a 1 MiB stack on 32-bit Windows; a list that contains itself is
// refused by the same bound.
inline constexpr uint32_t kMaxNesting = 1000;

}  // namespace format
