// [host imp] HostMiscValueInterface: values of type codes 11, 12, 16, 17.
#pragma once

#include "host/unknown.h"
#include "host/value.h"

// Converts between Lingo values and plain records for four type codes. The operations come in
// pairs: a Get fills the caller's storage from a value, a Make builds a value from a record passed
// by pointer. The declaration order fixes the table slots after HostUnknown's three. Codes 12, 16
// and 17 share int16_t, so the compiler cannot catch a mixed-up pair.
class HostMiscValueInterface : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL GetType11Record(const HostValue* value,
                                              /*out*/ HostWordPair* record) = 0;
  virtual HostStatus SBX_CALL MakeType11Value(const HostWordPair* record,
                                              /*out*/ HostValue* value) = 0;
  virtual HostStatus SBX_CALL GetType16Value(const HostValue* value, /*out*/ int16_t* number) = 0;
  virtual HostStatus SBX_CALL MakeType16Value(const int16_t* number, /*out*/ HostValue* value) = 0;
  virtual HostStatus SBX_CALL GetType12Value(const HostValue* value, /*out*/ int16_t* number) = 0;
  virtual HostStatus SBX_CALL MakeType12Value(const int16_t* number, /*out*/ HostValue* value) = 0;
  virtual HostStatus SBX_CALL GetType17Value(const HostValue* value, /*out*/ int16_t* number) = 0;
  virtual HostStatus SBX_CALL MakeType17Value(const int16_t* number, /*out*/ HostValue* value) = 0;

 protected:
  ~HostMiscValueInterface() = default;
};
