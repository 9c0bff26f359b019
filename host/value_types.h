// The host's value type codes, as far as the module tells them apart.
// They are also the codes stored in front of every value in a saved file.
#pragma once

#include <cstdint>

using ValueType = uint32_t;

inline constexpr ValueType kTypeVoid = 0;
inline constexpr ValueType kTypeInteger = 1;
inline constexpr ValueType kTypeSymbol = 2;
inline constexpr ValueType kTypeString = 3;
inline constexpr ValueType kTypeOpaque4 = 4;  // not storable
inline constexpr ValueType kTypeHandle5 = 5;
inline constexpr ValueType kTypeFloat = 6;
inline constexpr ValueType kTypeList = 7;
inline constexpr ValueType kTypePoint = 8;
inline constexpr ValueType kTypeRect = 9;
inline constexpr ValueType kTypePropList = 10;
inline constexpr ValueType kTypePair11 = 11;
inline constexpr ValueType kTypeShort12 = 12;
inline constexpr ValueType kTypeOpaque13 = 13;  // not storable
inline constexpr ValueType kTypeOpaque14 = 14;  // not storable
inline constexpr ValueType kTypeOpaque15 = 15;  // not storable
inline constexpr ValueType kTypeShort16 = 16;
inline constexpr ValueType kTypeShort17 = 17;
inline constexpr ValueType kTypeQuad18 = 18;
inline constexpr ValueType kTypeDouble19 = 19;
inline constexpr ValueType kTypeHandle20 = 20;
// Codes above this one are not storable either.
inline constexpr ValueType kTypeLastKnown = 20;
