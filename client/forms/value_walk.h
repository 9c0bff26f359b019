// One walk over a value for every printed form (value text on one line or
// pretty, JSON): depth first, in the order the value's text is written,
// with an explicit stack instead of recursion and one entry held at a
// time, so that a printer writes as it goes and keeps no whole text.
#pragma once

#include <cstdint>

#include "host/value.h"
#include "host/value_types.h"
#include "hostsim/host.h"

namespace client {

class ValueVisitor {
 public:
  virtual ~ValueVisitor() = default;
  // A value that is not a list, or an empty list.
  virtual void Scalar(const HostValue& value, int depth) = 0;
  // A list or property list of `count` entries, count > 0; its entries
  // follow at depth + 1.
  virtual void BeginList(ValueType type, int32_t count, int depth) = 0;
  // The same, for a visitor that looks into the list before its entries.
  virtual void BeginListValue(const HostValue& list, ValueType type, int32_t count, int depth) {
    (void)list;
    BeginList(type, count, depth);
  }
  // Before entry `index` (from 1) of the innermost list: for a property
  // list before its property, then `BeforeValue` before its value.
  virtual void BeforeEntry(int32_t index, int depth) = 0;
  virtual void BeforeValue(int depth) = 0;
  virtual void EndList(ValueType type, int32_t count, int depth) = 0;
  // Checked before each step: false ends the walk (the output failed).
  virtual bool Going() const { return true; }
};

void WalkValue(hostsim::Host& host, const HostValue& value, ValueVisitor& visitor);

}  // namespace client
