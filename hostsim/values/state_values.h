// The value text over the host's own store: the view through which it
// prints and compares the host's values, the builder through which it
// makes them, and the host's calls of parse, print and equal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/value.h"
#include "valuetext/value_text.h"

namespace hostsim {

struct HostState;

class StateValueView : public valuetext::ValueView {
 public:
  explicit StateValueView(const HostState& state) : state_(state) {}
  bool Read(const HostValue& value, valuetext::ValueContents* contents) const override;

 private:
  const HostState& state_;
};

class StateValueBuilder : public valuetext::ValueBuilder {
 public:
  explicit StateValueBuilder(HostState& state) : state_(state) {}
  HostValue Integer(int32_t number) override;
  HostValue Symbol(std::string_view name) override;
  HostValue String(std::string bytes) override;
  HostValue Real(ValueType type, double number) override;
  HostValue Words(ValueType type, const int32_t* words, size_t count) override;
  bool HandleBytes(ValueType type, std::string_view bytes, HostValue* made) override;
  HostValue List(bool properties) override;
  void Append(const HostValue& list, const HostValue& item) override;
  void Release(const HostValue& value) override;

 private:
  HostState& state_;
};

HostValue ParseValueText(HostState& state, std::string_view text,
                         valuetext::ZeroBytes zeroBytes = valuetext::ZeroBytes::kAllowed,
                         size_t maxLists = valuetext::kAnyNesting);
std::string PrintValueText(const HostState& state, const HostValue& value,
                           size_t limit = std::string::npos);
bool ValuesEqual(const HostState& state, const HostValue& a, const HostValue& b);

}  // namespace hostsim
