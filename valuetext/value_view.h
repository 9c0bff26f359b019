// How the value text reads a host's values: one call per value gives its
// type and everything it holds, so that printing and comparing never know
// how a host keeps its values. The reference host implements it over its
// own store (hostsim/values/state_values.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/value.h"
#include "host/value_types.h"

namespace valuetext {

// What one value holds; which fields count depends on its type. The
// pointers and views stay good while the value lives unchanged.
struct ValueContents {
  ValueType type = kTypeVoid;
  // The integer (words[0]); the symbol's number (words[0]); the words of a
  // point, rect, pair11 (as bits), short12/16/17 (words[0]); the four bytes
  // of quad18, in words[0] as the host lays them out.
  int32_t words[4] = {};
  double number = 0;       // float, double19
  std::string_view bytes;  // the string's text, the symbol's name, a handle kind's bytes
  // A symbol whose number names no symbol, or a handle kind whose handle
  // is gone: `bytes` is then empty.
  bool missing = false;
  const HostValue* items = nullptr;  // list: entries; property list: property, entry, ...
  size_t itemCount = 0;
};

class ValueView {
 public:
  virtual ~ValueView() = default;
  // False when the record is no live value.
  virtual bool Read(const HostValue& value, ValueContents* contents) const = 0;
};

// The one value that each live value's record stands for: two records are
// the same list exactly when their keys are equal.
inline uint64_t RecordKey(const HostValue& value) {
  return (uint64_t{value.tag} << 32) | value.payload;
}

}  // namespace valuetext
