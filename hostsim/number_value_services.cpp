/*
 * Makes and reads values that hold a double (type 19) or raw bytes (type 18), and sets up the
 * utils service, which takes its reference counting from HostObject. A call enters the gate, has
 * its pointers checked, clears its output and then stops if refused, so the caller finds 0, zero
 * bytes or a void value after a refusal. A wrong value type ends the same way, with kStatusFailed.
 */
#include "hostsim/number_value_services.h"

#include <cstdio>
#include <cstring>

#include "host/ids.h"
#include "hostsim/host_state.h"
#include "hostsim/log_format.h"
#include "hostsim/value_text.h"

namespace hostsim {

// The false says that this is a long-lived service of the host, not an object made for one
// operation.
DoubleValueService::DoubleValueService(HostState& state)
    : HostObject(state, "double", "double", false, &kHostDoubleValueInterfaceId) {}

HostStatus DoubleValueService::MakeType19Value(double number, HostValue* value) {
  const Gate g = enter("MakeType19Value", [&] { return formatFloat(number); });
  if (value == nullptr) {
    misuse("MakeType19Value without a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  ValueData* data;
  *value = state_.values.make(kTypeDouble19, &data);
  data->number = number;
  // Answers the gate's status, since a fault may leave the value made and still report something
  // else.
  return g.status;
}

HostStatus DoubleValueService::GetType19Value(const HostValue* value, double* number) {
  const Gate g = enter("GetType19Value", [&] { return valueArgument(state_, value); });
  if (number == nullptr) {
    misuse("GetType19Value without a place for the number");
    return kStatusFailed;
  }
  *number = 0;
  if (g.refused) return g.status;
  const ValueData* data = typedValue(value, kTypeDouble19, "GetType19Value");
  if (data == nullptr) return kStatusFailed;
  *number = data->number;
  return g.status;
}

LongValueService::LongValueService(HostState& state)
    : HostObject(state, "long", "long", false, &kHostLongValueInterfaceId) {}

HostStatus LongValueService::GetType18Value(const HostValue* value, HostQuad* quad) {
  const Gate g = enter("GetType18Value", [&] { return valueArgument(state_, value); });
  if (quad == nullptr) {
    misuse("GetType18Value without a place for the bytes");
    return kStatusFailed;
  }
  *quad = HostQuad{};
  if (g.refused) return g.status;
  const ValueData* data = typedValue(value, kTypeQuad18, "GetType18Value");
  if (data == nullptr) return kStatusFailed;
  // The bytes are copied as they lie in memory, without swapping, so what MakeType18Value stored
  // comes back in the same order whatever the machine's byte order.
  std::memcpy(quad->bytes, &data->ints[0], sizeof quad->bytes);
  return g.status;
}

HostStatus LongValueService::MakeType18Value(const HostQuad* quad, HostValue* value) {
  const Gate g = enter("MakeType18Value", [&] {
    if (quad == nullptr) return std::string("null");
    // The text is 11 characters long (x, two quotes, eight hex digits), so 16 bytes also hold the
    // terminator. The bytes 01 02 ab ff are logged as x"0102abff".
    char text[16];
    std::snprintf(text, sizeof text, "x\"%02x%02x%02x%02x\"", quad->bytes[0], quad->bytes[1],
                  quad->bytes[2], quad->bytes[3]);
    return std::string(text);
  });
  if (value == nullptr || quad == nullptr) {
    misuse("MakeType18Value without bytes or a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  ValueData* data;
  *value = state_.values.make(kTypeQuad18, &data);
  std::memcpy(&data->ints[0], quad->bytes, sizeof quad->bytes);
  return g.status;
}

UtilsService::UtilsService(HostState& state)
    : HostObject(state, "utils", "utils", false, &kHostUtilsInterfaceId) {}

}  // namespace hostsim
