// [host imp] HostValueInterface: symbols, value types and the conversions
// of Lingo values. Texts are zero-terminated 8-bit strings (Windows-1252).
#pragma once

#include "host/unknown.h"
#include "host/value.h"
#include "host/value_types.h"

class HostValueInterface : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL InternSymbol(const char* text, /*out*/ HostSymbol* symbol) = 0;
  // Writes the name, without '#', zero-terminated within size bytes.
  virtual HostStatus SBX_CALL SymbolToText(HostSymbol symbol, /*out*/ char* buffer,
                                           int32_t size) = 0;
  virtual HostStatus SBX_CALL GetValueType(const HostValue* value, /*out*/ ValueType* type) = 0;
  virtual HostStatus SBX_CALL ReleaseValue(HostValue* value) = 0;
  virtual HostStatus SBX_CALL ValueToFloat(const HostValue* value, /*out*/ double* number) = 0;
  virtual HostStatus SBX_CALL ValueToText(const HostValue* value, /*out*/ char* buffer,
                                          int32_t size) = 0;
  // The text stays valid until ReleaseStringPointer.
  virtual HostStatus SBX_CALL GetStringPointer(const HostValue* value,
                                               /*out*/ const char** text) = 0;
  virtual HostStatus SBX_CALL ReleaseStringPointer(const HostValue* value) = 0;
  virtual HostStatus SBX_CALL ValueToPoint(const HostValue* value, /*out*/ HostPoint* point) = 0;
  virtual HostStatus SBX_CALL ValueToRect(const HostValue* value, /*out*/ HostRect* rect) = 0;
  virtual HostStatus SBX_CALL MakeIntegerValue(int32_t number, /*out*/ HostValue* value) = 0;
  virtual HostStatus SBX_CALL MakeSymbolValue(HostSymbol symbol, /*out*/ HostValue* value) = 0;
  virtual HostStatus SBX_CALL MakeFloatValue(double number, /*out*/ HostValue* value) = 0;
  // The host copies the text.
  virtual HostStatus SBX_CALL MakeStringValue(const char* text, /*out*/ HostValue* value) = 0;
  virtual HostStatus SBX_CALL MakePointValue(const HostPoint* point, /*out*/ HostValue* value) = 0;
  virtual HostStatus SBX_CALL MakeRectValue(const HostRect* rect, /*out*/ HostValue* value) = 0;

 protected:
  ~HostValueInterface() = default;
};
