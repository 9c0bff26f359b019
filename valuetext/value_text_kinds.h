// The words of value text for the file's record kinds (value_text.h shows
// the notation). The kinds and their payload shapes come from the format's
// one table (persist/saved_value_format.h); this table holds only what
// value text says for them.
#pragma once

#include <string_view>

#include "persist/saved_value_format.h"

namespace valuetext {

struct TextKind {
  ValueType code;
  // The word before the parenthesis, or nullptr for a kind written
  // without one (a number, a string, a list).
  const char* word;
  bool unsignedWords;  // kWords only: the words are written unsigned
};

inline constexpr TextKind kTextKinds[] = {
    {format::kVoid, "VOID", false},        {format::kInteger, nullptr, false},
    {format::kSymbol, "symbol", false},    {format::kString, nullptr, false},
    {format::kHandle5, "media5", false},   {format::kFloat, nullptr, false},
    {format::kList, nullptr, false},       {format::kPoint, "point", false},
    {format::kRect, "rect", false},        {format::kPropList, nullptr, false},
    {format::kPair11, "pair11", true},     {format::kShort12, "short12", false},
    {format::kShort16, "short16", false},  {format::kShort17, "short17", false},
    {format::kQuad18, "quad18", false},    {format::kDouble19, "double19", false},
    {format::kHandle20, "media20", false},
};

// A value of a kind that cannot be stored: opaque(CODE).
inline constexpr const char* kOpaqueWord = "opaque";

static_assert(std::size(kTextKinds) == std::size(format::kStorableKinds),
              "value text has a word for every kind the file stores");

constexpr const TextKind* TextKindOf(ValueType code) {
  for (const TextKind& kind : kTextKinds) {
    if (kind.code == code) return &kind;
  }
  return nullptr;
}

}  // namespace valuetext
