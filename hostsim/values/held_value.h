// Lingo values that a host program holds, each with one reference, given
// back to the host when the holder goes: the one holder of the command,
// the benchmarks, the fuzz targets and the tests.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "host/value.h"
#include "hostsim/host.h"

namespace hostsim {

class HeldValue {
 public:
  // Takes over the reference that `value` carries (none for VOID,
  // integers and symbols).
  explicit HeldValue(Host& host, HostValue value = kVoidValue) : host_(&host), value_(value) {}
  ~HeldValue() { reset(); }
  HeldValue(HeldValue&& other) noexcept : host_(other.host_), value_(other.take()) {}
  HeldValue& operator=(HeldValue&& other) noexcept {
    if (this != &other) {
      reset();
      host_ = other.host_;
      value_ = other.take();
    }
    return *this;
  }
  HeldValue(const HeldValue&) = delete;
  HeldValue& operator=(const HeldValue&) = delete;

  // Where a host operation stores a new value; gives back the old one first.
  HostValue* slot() {
    reset();
    return &value_;
  }
  const HostValue& get() const { return value_; }
  HostValue& get() { return value_; }
  // Hands the reference over to the caller.
  HostValue take() { return std::exchange(value_, kVoidValue); }
  void reset() { host_->release(std::exchange(value_, kVoidValue)); }

 private:
  Host* host_;
  HostValue value_;
};

// The arguments of one Lingo call, the first argument first.
class HeldArguments {
 public:
  explicit HeldArguments(Host& host) : host_(host) {}
  ~HeldArguments() {
    for (HostValue& value : values_) host_.release(value);
  }
  HeldArguments(const HeldArguments&) = delete;
  HeldArguments& operator=(const HeldArguments&) = delete;

  // Takes over the value's reference.
  void add(const HostValue& value) { values_.push_back(value); }
  std::span<const HostValue> span() const { return values_; }
  size_t size() const { return values_.size(); }

 private:
  Host& host_;
  std::vector<HostValue> values_;
};

}  // namespace hostsim
