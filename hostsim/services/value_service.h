// HostValueInterface: symbols, value types and the conversions of values.
#pragma once

#include "host/value_interface.h"
#include "hostsim/objects/objects.h"
#include "hostsim/values/values.h"

namespace hostsim {

// The module's way to symbols and values. It has no fields of its own; symbols and value data are
// kept in the HostState, so what one operation makes, the others can read.
class ValueService final : public HostObject<HostValueInterface> {
 public:
  explicit ValueService(HostState& state);

  HostStatus SBX_CALL InternSymbol(const char* text, HostSymbol* symbol) override;
  // Here size counts the terminating zero. A longer name is cut to fit and the call still
  // succeeds.
  HostStatus SBX_CALL SymbolToText(HostSymbol symbol, char* buffer, int32_t size) override;
  HostStatus SBX_CALL GetValueType(const HostValue* value, ValueType* type) override;
  HostStatus SBX_CALL ReleaseValue(HostValue* value) override;
  // Takes integer values as well as floats.
  HostStatus SBX_CALL ValueToFloat(const HostValue* value, double* number) override;
  HostStatus SBX_CALL ValueToText(const HostValue* value, char* buffer, int32_t size) override;
  // The pointer leads into the value itself; pair each successful call with ReleaseStringPointer.
  HostStatus SBX_CALL GetStringPointer(const HostValue* value, const char** text) override;
  HostStatus SBX_CALL ReleaseStringPointer(const HostValue* value) override;
  HostStatus SBX_CALL ValueToPoint(const HostValue* value, HostPoint* point) override;
  HostStatus SBX_CALL ValueToRect(const HostValue* value, HostRect* rect) override;
  HostStatus SBX_CALL MakeIntegerValue(int32_t number, HostValue* value) override;
  // Fails for a number that the symbol table does not know, so intern the name first.
  HostStatus SBX_CALL MakeSymbolValue(HostSymbol symbol, HostValue* value) override;
  HostStatus SBX_CALL MakeFloatValue(double number, HostValue* value) override;
  HostStatus SBX_CALL MakeStringValue(const char* text, HostValue* value) override;
  HostStatus SBX_CALL MakePointValue(const HostPoint* point, HostValue* value) override;
  HostStatus SBX_CALL MakeRectValue(const HostRect* rect, HostValue* value) override;
};

}  // namespace hostsim
