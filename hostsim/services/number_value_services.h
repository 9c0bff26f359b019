// HostDoubleValueInterface (type code 19, a double) and
// HostLongValueInterface (type code 18, four bytes kept as laid out), and
// HostUtilsInterface, which only counts its references.
#pragma once

#include "host/double_value_interface.h"
#include "host/long_value_interface.h"
#include "host/utils_interface.h"
#include "hostsim/objects/objects.h"

namespace hostsim {

class DoubleValueService final : public HostObject<HostDoubleValueInterface> {
 public:
  explicit DoubleValueService(HostState& state);
  HostStatus SBX_CALL MakeType19Value(double number, HostValue* value) override;
  HostStatus SBX_CALL GetType19Value(const HostValue* value, double* number) override;
};

class LongValueService final : public HostObject<HostLongValueInterface> {
 public:
  explicit LongValueService(HostState& state);
  HostStatus SBX_CALL GetType18Value(const HostValue* value, HostQuad* quad) override;
  HostStatus SBX_CALL MakeType18Value(const HostQuad* quad, HostValue* value) override;
};

class UtilsService final : public HostObject<HostUtilsInterface> {
 public:
  explicit UtilsService(HostState& state);
};

}  // namespace hostsim
