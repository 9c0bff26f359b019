// Lingo values that the command holds, each with one reference, given back
// to the host when they go out of scope.
#pragma once

#include <span>
#include <vector>

#include "host/value.h"
#include "hostsim/host.h"

namespace cli {

class HeldValue {
 public:
  explicit HeldValue(hostsim::Host& host) : host_(host) {}
  ~HeldValue() { host_.release(value_); }
  HeldValue(const HeldValue&) = delete;
  HeldValue& operator=(const HeldValue&) = delete;

  // Where a host operation stores a new value; gives back the old one first.
  HostValue* slot() {
    host_.release(value_);
    value_ = kVoidValue;
    return &value_;
  }
  HostValue& get() { return value_; }
  // Hands the reference over to the caller.
  HostValue take() {
    const HostValue value = value_;
    value_ = kVoidValue;
    return value;
  }

 private:
  hostsim::Host& host_;
  HostValue value_ = kVoidValue;
};

// The arguments of one Lingo call, the first argument first.
class HeldArguments {
 public:
  explicit HeldArguments(hostsim::Host& host) : host_(host) {}
  ~HeldArguments() {
    for (HostValue& value : values_) host_.release(value);
  }
  HeldArguments(const HeldArguments&) = delete;
  HeldArguments& operator=(const HeldArguments&) = delete;

  // Takes over the value's reference.
  void add(const HostValue& value) { values_.push_back(value); }
  std::span<HostValue> span() { return values_; }

 private:
  hostsim::Host& host_;
  std::vector<HostValue> values_;
};

}  // namespace cli
