// HostMiscValueInterface: values of type codes 11, 12, 16 and 17, kept as
// the records and numbers that their get and make operations pass.
#pragma once

#include "host/misc_value_interface.h"
#include "hostsim/objects/objects.h"

namespace hostsim {

// Keeps no fields of its own: the values live in the HostState given to the constructor. Each get
// is paired with a make of the same type code.
class MiscValueService final : public HostObject<HostMiscValueInterface> {
 public:
  explicit MiscValueService(HostState& state);

  // Fails when the value is not of type 11; the other get operations are as strict about their own
  // codes.
  HostStatus SBX_CALL GetType11Record(const HostValue* value, HostWordPair* record) override;
  // Needs both pointers, and one message covers the lack of either.
  HostStatus SBX_CALL MakeType11Value(const HostWordPair* record, HostValue* value) override;
  HostStatus SBX_CALL GetType16Value(const HostValue* value, int16_t* number) override;
  HostStatus SBX_CALL MakeType16Value(const int16_t* number, HostValue* value) override;
  HostStatus SBX_CALL GetType12Value(const HostValue* value, int16_t* number) override;
  HostStatus SBX_CALL MakeType12Value(const int16_t* number, HostValue* value) override;
  HostStatus SBX_CALL GetType17Value(const HostValue* value, int16_t* number) override;
  HostStatus SBX_CALL MakeType17Value(const int16_t* number, HostValue* value) override;

 private:
  // Here op names the public operation that called, and type is the code that the value must have.
  HostStatus getShort(const char* op, ValueType type, const HostValue* value, int16_t* number);
  HostStatus makeShort(const char* op, ValueType type, const int16_t* number, HostValue* value);
};

}  // namespace hostsim
