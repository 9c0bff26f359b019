// How the value text makes a host's values while it reads text. Every
// value made holds one reference, which the caller hands on (to a list,
// or to whoever asked for the value) or gives back with Release. The
// reference host implements it over its own store (hostsim/values/state_values.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/value.h"
#include "host/value_types.h"

namespace valuetext {

class ValueBuilder {
 public:
  virtual ~ValueBuilder() = default;

  virtual HostValue Integer(int32_t number) = 0;
  // The symbol of this name (Windows-1252 bytes), made when it is new.
  virtual HostValue Symbol(std::string_view name) = 0;
  virtual HostValue String(std::string bytes) = 0;
  // A float or double19.
  virtual HostValue Real(ValueType type, double number) = 0;
  // A kind held in words (point, rect, pair11, the short kinds, quad18 as
  // its four bytes in words[0]); with no words, a kind that holds nothing
  // (opaque).
  virtual HostValue Words(ValueType type, const int32_t* words, size_t count) = 0;
  // A kind whose bytes live in a handle of its own (media5, media20); false
  // when the host has no memory for the handle.
  virtual bool HandleBytes(ValueType type, std::string_view bytes, HostValue* made) = 0;
  // An empty list, or property list.
  virtual HostValue List(bool properties) = 0;
  // Hands `item`'s reference to the list.
  virtual void Append(const HostValue& list, const HostValue& item) = 0;
  virtual void Release(const HostValue& value) = 0;
};

}  // namespace valuetext
