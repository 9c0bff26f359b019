/*
 * Makes values that carry a double or four raw bytes, and reads them back. A make operation gets a
 * new value from state_.values and writes through the ValueData pointer that make fills in; a get
 * operation finds the same data through typedValue, which must accept the type code first. Doubles
 * are kept in number, the four bytes in the storage of ints[0].
 */
#include "hostsim/services/number_value_services.h"

#include <cstring>

#include "host/ids.h"
#include "hostsim/checks/log_format.h"
#include "hostsim/host_state.h"
#include "valuetext/hex_text.h"
#include "valuetext/value_text.h"

namespace hostsim {

DoubleValueService::DoubleValueService(HostState& state)
    : HostObject(state, "double", "double", false, &kHostDoubleValueInterfaceId) {}

HostStatus DoubleValueService::MakeType19Value(double number, HostValue* value) {
  return operation(
      "MakeType19Value", [&] { return valuetext::FormatFloat(number); },
      Place<HostValue>{value, kVoidValue, "a place for the value"},
      [&](const Gate&) {
        ValueData* data;
        *value = state_.values.make(kTypeDouble19, &data);
        // The double is stored as it came; the formatted text above serves only as the argument
        // text, so no digits are lost.
        data->number = number;
        return kStatusOk;
      });
}

HostStatus DoubleValueService::GetType19Value(const HostValue* value, double* number) {
  return operation(
      "GetType19Value", [&] { return ValueArgument(state_, value); },
      Place<double>{number, 0, "a place for the number"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, kTypeDouble19, "GetType19Value");
        // On a wrong type the body ends before it writes to number.
        if (data == nullptr) return kStatusFailed;
        *number = data->number;
        return kStatusOk;
      });
}

LongValueService::LongValueService(HostState& state)
    : HostObject(state, "long", "long", false, &kHostLongValueInterfaceId) {}

HostStatus LongValueService::GetType18Value(const HostValue* value, HostQuad* quad) {
  return operation(
      "GetType18Value", [&] { return ValueArgument(state_, value); },
      Place<HostQuad>{quad, HostQuad{}, "a place for the bytes"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, kTypeQuad18, "GetType18Value");
        if (data == nullptr) return kStatusFailed;
        // Copied as bytes, not converted as a number, so their order does not depend on the
        // machine: 01 02 03 04 put in by MakeType18Value come out as 01 02 03 04.
        std::memcpy(quad->bytes, &data->ints[0], sizeof quad->bytes);
        return kStatusOk;
      });
}

HostStatus LongValueService::MakeType18Value(const HostQuad* quad, HostValue* value) {
  const auto args = [&] {
    // Needed here because the bytes are read for the text apart from the null test given to Place.
    if (quad == nullptr) return std::string("null");
    return valuetext::ByteLiteral(quad->bytes, sizeof quad->bytes);
  };
  return operation(
      "MakeType18Value", args,
      Place<HostValue>{value, kVoidValue, "bytes or a place for the value", quad != nullptr},
      [&](const Gate&) {
        ValueData* data;
        *value = state_.values.make(kTypeQuad18, &data);
        std::memcpy(&data->ints[0], quad->bytes, sizeof quad->bytes);
        return kStatusOk;
      });
}

UtilsService::UtilsService(HostState& state)
    : HostObject(state, "utils", "utils", false, &kHostUtilsInterfaceId) {}

}  // namespace hostsim
