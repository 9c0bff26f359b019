/*
 * Converts between host values and the word pairs (type 11) and 16-bit numbers (types 12, 16 and
 * 17) that callers work with. Each operation enters the gate, checks its pointers, empties the
 * output and only then obeys a refusal, so a refused call leaves a zero or void result instead of
 * stale data. Readers get the stored data from typedValue, which answers null for a value of
 * another type; makers fill the data that state_.values.make hands back. The 16-bit types share
 * getShort and makeShort and differ only in type tag and operation name.
 */
#include "hostsim/misc_value_service.h"

#include <cstring>

#include "host/ids.h"
#include "hostsim/host_state.h"
#include "hostsim/log_format.h"

namespace hostsim {

MiscValueService::MiscValueService(HostState& state)
    : HostObject(state, "misc", "misc", false, &kHostMiscValueInterfaceId) {}

HostStatus MiscValueService::GetType11Record(const HostValue* value, HostWordPair* record) {
  const Gate g = enter("GetType11Record", [&] { return valueArgument(state_, value); });
  if (record == nullptr) {
    misuse("GetType11Record without a place for the record");
    return kStatusFailed;
  }
  *record = HostWordPair{};
  if (g.refused) return g.status;
  const ValueData* data = typedValue(value, kTypePair11, "GetType11Record");
  if (data == nullptr) return kStatusFailed;
  std::memcpy(record->w, data->ints, sizeof record->w);
  // The gate's status, not a plain kStatusOk: a fault can let the work be done and still ask for
  // another answer.
  return g.status;
}

HostStatus MiscValueService::MakeType11Value(const HostWordPair* record, HostValue* value) {
  // With logging on, this runs before the null check below, so it has to cope with a null record
  // itself.
  const Gate g = enter("MakeType11Value", [&] {
    return record == nullptr ? std::string("null")
                             : std::to_string(record->w[0]) + ", " + std::to_string(record->w[1]);
  });
  if (value == nullptr || record == nullptr) {
    misuse("MakeType11Value without a record or a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  ValueData* data;
  *value = state_.values.make(kTypePair11, &data);
  std::memcpy(data->ints, record->w, sizeof record->w);
  return g.status;
}

// The op text goes into both the log line and the misuse reports, so they name the public
// operation that was called and not this helper.
HostStatus MiscValueService::getShort(const char* op, ValueType type, const HostValue* value,
                                      int16_t* number) {
  const Gate g = enter(op, [&] { return valueArgument(state_, value); });
  if (number == nullptr) {
    misuse(std::string(op) + " without a place for the number");
    return kStatusFailed;
  }
  *number = 0;
  if (g.refused) return g.status;
  // The cast below keeps the low 16 bits of the stored integer. makeShort stores a widened 16-bit
  // number, so -5 put in there comes back here as -5.
  const ValueData* data = typedValue(value, type, op);
  if (data == nullptr) return kStatusFailed;
  *number = static_cast<int16_t>(data->ints[0]);
  return g.status;
}

HostStatus MiscValueService::makeShort(const char* op, ValueType type, const int16_t* number,
                                       HostValue* value) {
  const Gate g =
      enter(op, [&] { return number == nullptr ? std::string("null") : std::to_string(*number); });
  if (value == nullptr || number == nullptr) {
    misuse(std::string(op) + " without a number or a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  ValueData* data;
  *value = state_.values.make(type, &data);
  data->ints[0] = *number;
  return g.status;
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
