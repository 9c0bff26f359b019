/*
 * Carries out the module's operations on symbols and values, each in the same order of steps. It
 * enters through a Gate, checks the pointer for its result, puts a neutral result there, gives up
 * if the gate refused, and only then touches state_.symbols or state_.values. The release
 * operations have no result to prepare and start with the gate. Failures found here return
 * kStatusFailed, while a call that did its work returns g.status, so the gate's own status reaches
 * the caller.
 */
#include "hostsim/value_service.h"

#include <cstring>

#include "host/ids.h"
#include "hostsim/host_state.h"
#include "hostsim/log_format.h"
#include "hostsim/value_text.h"
#include "hostsim/windows1252.h"

namespace hostsim {
namespace {

// Copies at most size - 1 bytes and a terminating zero.
void copyText(std::string_view text, char* buffer, int32_t size) {
  // The size must be 1 or more, since size - 1 is unsigned here and would wrap for 0; both callers
  // check that first. With a size of 8, a text of ten bytes is cut to seven and the zero goes into
  // buffer[7].
  const size_t n = text.size() < static_cast<size_t>(size) - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

ValueService::ValueService(HostState& state)
    : HostObject(state, "value", "value", false, &kHostValueInterfaceId) {}

HostStatus ValueService::InternSymbol(const char* text, HostSymbol* symbol) {
  const Gate g = enter("InternSymbol", [&] { return textArgument(text); });
  // Checked before the gate's refusal, so a missing pointer is reported as a misuse in a refused
  // call too, and the line that clears the symbol has a place to write to.
  if (symbol == nullptr || text == nullptr) {
    misuse("InternSymbol without a text or a place for the symbol");
    return kStatusFailed;
  }
  *symbol = 0;
  if (g.refused) return g.status;
  *symbol = state_.symbols.intern(text);
  return g.status;
}

HostStatus ValueService::SymbolToText(HostSymbol symbol, char* buffer, int32_t size) {
  const Gate g = enter(
      "SymbolToText", [&] { return symbolArgument(state_, symbol) + ", " + std::to_string(size); });
  // Both tests protect the write to buffer[0] below, and the second also meets what copyText
  // needs.
  if (buffer == nullptr || size <= 0) {
    misuse("SymbolToText without room for the text");
    return kStatusFailed;
  }
  // From here on every failure leaves the caller an empty text, not the buffer's old contents.
  buffer[0] = '\0';
  if (g.refused) return g.status;
  const std::string* name = state_.symbols.name(symbol);
  // The table answers null for a number that it never gave out, 0 included, as symbols start at 1.
  if (name == nullptr) {
    misuse("SymbolToText of a number that is no symbol");
    return kStatusFailed;
  }
  copyText(*name, buffer, size);
  return g.status;
}

HostStatus ValueService::GetValueType(const HostValue* value, ValueType* type) {
  const Gate g = enter("GetValueType", [&] { return valueArgument(state_, value); });
  if (type == nullptr) {
    misuse("GetValueType without a place for the type");
    return kStatusFailed;
  }
  *type = kTypeVoid;
  if (g.refused) return g.status;
  // The type is written by typeOf itself, over the kTypeVoid put there above.
  if (value == nullptr || !state_.values.typeOf(*value, type)) {
    misuse("GetValueType of a record that is no live value");
    return kStatusFailed;
  }
  return g.status;
}

HostStatus ValueService::ReleaseValue(HostValue* value) {
  const Gate g = enter("ReleaseValue", [&] { return valueArgument(state_, value); });
  // A refused call returns before the value is looked at, so nothing is released and a null value
  // is not reported.
  if (g.refused) return g.status;
  if (value == nullptr) {
    misuse("ReleaseValue without a value");
    return kStatusFailed;
  }
  // The text names this operation to the store, which decides whether the record can be released.
  if (!state_.values.release(*value, "value.ReleaseValue")) return kStatusFailed;
  return g.status;
}

HostStatus ValueService::ValueToFloat(const HostValue* value, double* number) {
  const Gate g = enter("ValueToFloat", [&] { return valueArgument(state_, value); });
  if (number == nullptr) {
    misuse("ValueToFloat without a place for the number");
    return kStatusFailed;
  }
  *number = 0;
  if (g.refused) return g.status;
  // An integer has no ValueData: its number is the payload. It is therefore answered before
  // typedValue, which would look for a float. The cast gives the payload its sign back, so
  // 0xFFFFFFFE yields -2.
  if (value != nullptr && value->tag == kIntegerTag) {
    *number = static_cast<int32_t>(value->payload);
    return g.status;
  }
  const ValueData* data = typedValue(value, kTypeFloat, "ValueToFloat");
  // The number stays at the 0 set above when the value is neither an integer nor a float.
  if (data == nullptr) return kStatusFailed;
  *number = data->number;
  return g.status;
}

// Integers in decimal, strings as their bytes, symbols by name, VOID as
// nothing, everything else as its value text.
HostStatus ValueService::ValueToText(const HostValue* value, char* buffer, int32_t size) {
  const Gate g = enter("ValueToText",
                       [&] { return valueArgument(state_, value) + ", " + std::to_string(size); });
  if (buffer == nullptr || size <= 0) {
    misuse("ValueToText without room for the text");
    return kStatusFailed;
  }
  buffer[0] = '\0';
  if (g.refused) return g.status;
  ValueType type;
  // Besides refusing dead records this fills in type, which has no value before it.
  if (value == nullptr || !state_.values.typeOf(*value, &type)) {
    misuse("ValueToText of a record that is no live value");
    return kStatusFailed;
  }
  std::string text;
  switch (type) {
    case kTypeVoid:
      // An empty text is the whole answer for VOID, and the call succeeds.
      break;
    case kTypeInteger:
      // Read as signed, so a payload of 0xFFFFFFFF prints as -1.
      text = std::to_string(static_cast<int32_t>(value->payload));
      break;
    case kTypeSymbol:
      // Looked up again even though MakeSymbolValue checks its symbols, because the record lies in
      // the caller's memory and can hold any number.
      if (const std::string* name = state_.symbols.name(value->payload)) {
        text = *name;
      } else {
        misuse("ValueToText of a symbol record whose number is no symbol");
        return kStatusFailed;
      }
      break;
    case kTypeString:
      // No null test is needed, as typeOf has just accepted the record as a string.
      text = state_.values.data(*value)->bytes;
      break;
    default:
      // The printed form is UTF-8, while the module's texts are Windows-1252. Converting before
      // the copy also means that cutting the text to size drops whole characters.
      utf8ToWindows1252(printValueText(state_, *value), &text, nullptr);
      break;
  }
  // Every type that succeeds ends here, so one place cuts the text to the buffer. A cut is not
  // reported: the status stays the same.
  copyText(text, buffer, size);
  return g.status;
}

HostStatus ValueService::GetStringPointer(const HostValue* value, const char** text) {
  const Gate g = enter("GetStringPointer", [&] { return valueArgument(state_, value); });
  if (text == nullptr) {
    misuse("GetStringPointer without a place for the pointer");
    return kStatusFailed;
  }
  *text = nullptr;
  if (g.refused) return g.status;
  const ValueData* data = typedValue(value, kTypeString, "GetStringPointer");
  if (data == nullptr) return kStatusFailed;
  // The pointer handed out next leads into the value's own bytes. The pin comes first and lasts
  // until ReleaseStringPointer, so each successful call needs one of those.
  state_.values.pin(*value);
  *text = data->bytes.c_str();
  return g.status;
}

HostStatus ValueService::ReleaseStringPointer(const HostValue* value) {
  const Gate g = enter("ReleaseStringPointer", [&] { return valueArgument(state_, value); });
  if (g.refused) return g.status;
  // The order matters: unpin gets the dereferenced record. Either cause ends in a plain failure,
  // with no misuse raised in this method.
  if (value == nullptr || !state_.values.unpin(*value, "value.ReleaseStringPointer")) {
    return kStatusFailed;
  }
  return g.status;
}

HostStatus ValueService::ValueToPoint(const HostValue* value, HostPoint* point) {
  const Gate g = enter("ValueToPoint", [&] { return valueArgument(state_, value); });
  if (point == nullptr) {
    misuse("ValueToPoint without a place for the point");
    return kStatusFailed;
  }
  *point = HostPoint{};
  if (g.refused) return g.status;
  const ValueData* data = typedValue(value, kTypePoint, "ValueToPoint");
  if (data == nullptr) return kStatusFailed;
  // Sized by the point, so only its own numbers are taken from ints. On the failing paths above,
  // the point keeps the zeros it was given.
  std::memcpy(point->v, data->ints, sizeof point->v);
  return g.status;
}

HostStatus ValueService::ValueToRect(const HostValue* value, HostRect* rect) {
  const Gate g = enter("ValueToRect", [&] { return valueArgument(state_, value); });
  if (rect == nullptr) {
    misuse("ValueToRect without a place for the rect");
    return kStatusFailed;
  }
  *rect = HostRect{};
  if (g.refused) return g.status;
  const ValueData* data = typedValue(value, kTypeRect, "ValueToRect");
  if (data == nullptr) return kStatusFailed;
  // Takes four numbers where a point takes two; the check for kTypeRect makes sure that all four
  // were stored.
  std::memcpy(rect->v, data->ints, sizeof rect->v);
  return g.status;
}

HostStatus ValueService::MakeIntegerValue(int32_t number, HostValue* value) {
  const Gate g = enter("MakeIntegerValue", [&] { return std::to_string(number); });
  if (value == nullptr) {
    misuse("MakeIntegerValue without a place for the value");
    return kStatusFailed;
  }
  *value = g.refused ? kVoidValue : ValueStore::integer(number);
  // A refused call hands out VOID, so its number must not be remembered. The second argument
  // records whether any object is live at the time.
  if (!g.refused) state_.lastInteger.note(number, state_.objects.liveCount() > 0);
  return g.status;
}

HostStatus ValueService::MakeSymbolValue(HostSymbol symbol, HostValue* value) {
  const Gate g = enter("MakeSymbolValue", [&] { return symbolArgument(state_, symbol); });
  if (value == nullptr) {
    misuse("MakeSymbolValue without a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  // Keeps symbol values and the table in step: a number without a name gives VOID and a failure.
  if (state_.symbols.name(symbol) == nullptr) {
    misuse("MakeSymbolValue of a number that is no symbol");
    return kStatusFailed;
  }
  *value = ValueStore::symbol(symbol);
  return g.status;
}

HostStatus ValueService::MakeFloatValue(double number, HostValue* value) {
  const Gate g = enter("MakeFloatValue", [&] { return formatFloat(number); });
  if (value == nullptr) {
    misuse("MakeFloatValue without a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  ValueData* data;
  *value = state_.values.make(kTypeFloat, &data);
  // The store's make has set data to the new value's own record, so filling it here fills the
  // value already handed out.
  data->number = number;
  return g.status;
}

HostStatus ValueService::MakeStringValue(const char* text, HostValue* value) {
  const Gate g = enter("MakeStringValue", [&] { return textArgument(text); });
  if (value == nullptr || text == nullptr) {
    misuse("MakeStringValue without a text or a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  ValueData* data;
  *value = state_.values.make(kTypeString, &data);
  // Copies up to the first zero byte, and the caller's text may go away afterwards.
  data->bytes = text;
  return g.status;
}

HostStatus ValueService::MakePointValue(const HostPoint* point, HostValue* value) {
  // This function is handed to the gate ahead of the null check below, so it has to handle a null
  // point itself.
  const Gate g = enter("MakePointValue", [&] {
    return point == nullptr ? std::string("null")
                            : std::to_string(point->v[0]) + ", " + std::to_string(point->v[1]);
  });
  if (value == nullptr || point == nullptr) {
    misuse("MakePointValue without a point or a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  ValueData* data;
  *value = state_.values.make(kTypePoint, &data);
  // Stores v in the order that ValueToPoint reads it back: 3, 7 returns as 3, 7.
  std::memcpy(data->ints, point->v, sizeof point->v);
  return g.status;
}

HostStatus ValueService::MakeRectValue(const HostRect* rect, HostValue* value) {
  const Gate g = enter("MakeRectValue", [&] {
    if (rect == nullptr) return std::string("null");
    return std::to_string(rect->v[0]) + ", " + std::to_string(rect->v[1]) + ", " +
           std::to_string(rect->v[2]) + ", " + std::to_string(rect->v[3]);
  });
  // Without a rect nothing is written to value, not even VOID, since the two pointers are checked
  // together before the result is prepared.
  if (value == nullptr || rect == nullptr) {
    misuse("MakeRectValue without a rect or a place for the value");
    return kStatusFailed;
  }
  *value = kVoidValue;
  if (g.refused) return g.status;
  ValueData* data;
  *value = state_.values.make(kTypeRect, &data);
  // The numbers are copied unchanged and in order, so a rect whose sides are swapped comes back
  // from ValueToRect just as swapped.
  std::memcpy(data->ints, rect->v, sizeof rect->v);
  return g.status;
}

}  // namespace hostsim
