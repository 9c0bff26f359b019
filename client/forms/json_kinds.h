// What the JSON form's writer and reader share: the kinds written in a form
// of their own, and how deep its lists may nest.
#pragma once

#include <cstdint>

#include "host/value_types.h"
#include "persist/saved_value_format.h"

namespace client::json_form {

// The kinds that JSON writes in a form of their own; every other kind the
// file stores is {"type": CODE, "bytes": HEX}.
struct JsonKind {
  ValueType code;
  const char* key;  // of the one-member object, or nullptr for a plain JSON value
};

inline constexpr JsonKind kJsonKinds[] = {
    {format::kVoid, nullptr},   {format::kInteger, nullptr}, {format::kSymbol, "symbol"},
    {format::kString, nullptr}, {format::kFloat, nullptr},   {format::kList, nullptr},
    {format::kPoint, "point"},  {format::kRect, "rect"},     {format::kPropList, "proplist"},
};

constexpr const JsonKind* JsonKindOf(ValueType code) {
  for (const JsonKind& kind : kJsonKinds) {
    if (kind.code == code) return &kind;
  }
  return nullptr;
}

// Lists nested one level past the file's limit still reach the module,
// which refuses them naming the limit; nothing deeper is built.
inline constexpr uint32_t kMaxJsonLists = format::kMaxNesting + 1;

}  // namespace client::json_form
