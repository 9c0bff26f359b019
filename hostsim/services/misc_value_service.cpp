/*
 * Turns values of four type codes into plain records and numbers, and back. The make operations
 * ask state_.values for a new value and fill in its ValueData; the get operations find that data
 * again through typedValue and copy it out. Type 11 keeps two words in ints, while types 12, 16
 * and 17 share one pair of helpers and keep a single number in ints[0].
 */
#include "hostsim/services/misc_value_service.h"

#include <cstring>

#include "host/ids.h"
#include "hostsim/checks/log_format.h"
#include "hostsim/host_state.h"

namespace hostsim {

MiscValueService::MiscValueService(HostState& state)
    : HostObject(state, "misc", "misc", false, &kHostMiscValueInterfaceId) {}

HostStatus MiscValueService::GetType11Record(const HostValue* value, HostWordPair* record) {
  return operation(
      "GetType11Record", [&] { return ValueArgument(state_, value); },
      Place<HostWordPair>{record, HostWordPair{}, "a place for the record"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, kTypePair11, "GetType11Record");
        if (data == nullptr) return kStatusFailed;
        // The length is taken from the record, so w is filled exactly, whatever room ints has for
        // other types.
        std::memcpy(record->w, data->ints, sizeof record->w);
        return kStatusOk;
      });
}

HostStatus MiscValueService::MakeType11Value(const HostWordPair* record, HostValue* value) {
  // This text must cope with a null record by itself, since the test for one is only handed over
  // in the Place below.
  const auto args = [&] {
    return record == nullptr ? std::string("null")
                             : std::to_string(record->w[0]) + ", " + std::to_string(record->w[1]);
  };
  // The body reads record without testing it; it relies on the record != nullptr given to Place.
  return operation(
      "MakeType11Value", args,
      Place<HostValue>{value, kVoidValue, "a record or a place for the value", record != nullptr},
      [&](const Gate&) {
        ValueData* data;
        *value = state_.values.make(kTypePair11, &data);
        std::memcpy(data->ints, record->w, sizeof record->w);
        return kStatusOk;
      });
}

// Serves types 12, 16 and 17. The type is checked as well as read, so a value of type 16 does not
// pass through GetType12Value even though both keep their number in the same field.
HostStatus MiscValueService::getShort(const char* op, ValueType type, const HostValue* value,
                                      int16_t* number) {
  return operation(
      op, [&] { return ValueArgument(state_, value); },
      Place<int16_t>{number, 0, "a place for the number"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, type, op);
        if (data == nullptr) return kStatusFailed;
        *number = static_cast<int16_t>(data->ints[0]);
        return kStatusOk;
      });
}

// The counterpart of getShort. Only an int16_t ever enters ints[0] here, so the cast in getShort
// loses nothing: -5 goes in and -5 comes out.
HostStatus MiscValueService::makeShort(const char* op, ValueType type, const int16_t* number,
                                       HostValue* value) {
  const auto args = [&] {
    return number == nullptr ? std::string("null") : std::to_string(*number);
  };
  return operation(
      op, args,
      Place<HostValue>{value, kVoidValue, "a number or a place for the value", number != nullptr},
      [&](const Gate&) {
        ValueData* data;
        *value = state_.values.make(type, &data);
        data->ints[0] = *number;
        return kStatusOk;
      });
}

HostStatus MiscValueService::GetType16Value(const HostValue* value, int16_t* number) {
  return getShort("GetType16Value", kTypeShort16, value, number);
}
HostStatus MiscValueService::MakeType16Value(const int16_t* number, HostValue* value) {
  return makeShort("MakeType16Value", kTypeShort16, number, value);
}
HostStatus MiscValueService::GetType12Value(const HostValue* value, int16_t* number) {
  return getShort("GetType12Value", kTypeShort12, value, number);
}
HostStatus MiscValueService::MakeType12Value(const int16_t* number, HostValue* value) {
  return makeShort("MakeType12Value", kTypeShort12, number, value);
}
HostStatus MiscValueService::GetType17Value(const HostValue* value, int16_t* number) {
  return getShort("GetType17Value", kTypeShort17, value, number);
}
HostStatus MiscValueService::MakeType17Value(const int16_t* number, HostValue* value) {
  return makeShort("MakeType17Value", kTypeShort17, number, value);
}

}  // namespace hostsim
