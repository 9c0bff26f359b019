/*
 * Carries out the module's operations on symbols and values. Each one hands operation its name, a
 * function for its argument text, mostly a Place for the result, and a body that does the work.
 * Integers and symbols are held whole in the HostValue record; floats, strings, points and rects
 * have a ValueData in state_.values, filled by the make operations and looked up through
 * typedValue by those that read them. Bodies report wrong use through misuse and answer with
 * kStatusOk or kStatusFailed.
 */
#include "hostsim/services/value_service.h"

#include <cstring>

#include "host/ids.h"
#include "hostsim/checks/log_format.h"
#include "hostsim/host_state.h"
#include "hostsim/values/state_values.h"
#include "valuetext/value_text.h"
#include "valuetext/windows1252.h"

namespace hostsim {
namespace {

// Copies at most size - 1 bytes and a terminating zero.
void CopyText(std::string_view text, char* buffer, int32_t size) {
  // Needs a size of at least 1: with 0, the unsigned size - 1 would wrap to a huge number and lift
  // the limit. A text of five bytes and a size of 4 give n = 3, with the zero in buffer[3]; a size
  // of 6 takes the whole text.
  const size_t n = text.size() < static_cast<size_t>(size) - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// A text buffer of `size` bytes as the place of an operation.
template <class Place>
Place TextPlace(char* buffer, int32_t size) {
  // A size of zero or less counts as no buffer at all, which keeps such sizes away from CopyText.
  return {size > 0 ? buffer : nullptr, '\0', "room for the text"};
}

}  // namespace

ValueService::ValueService(HostState& state)
    : HostObject(state, "value", "value", false, &kHostValueInterfaceId) {}

HostStatus ValueService::InternSymbol(const char* text, HostSymbol* symbol) {
  return operation(
      "InternSymbol", [&] { return TextArgument(text); },
      Place<HostSymbol>{symbol, 0, "a text or a place for the symbol", text != nullptr},
      [&](const Gate&) {
        *symbol = state_.symbols.intern(text);
        // Symbols are nonzero numbers, so a 0 from intern means that there is no symbol to hand
        // out.
        return *symbol != 0 ? kStatusOk : kStatusFailed;
      });
}

HostStatus ValueService::SymbolToText(HostSymbol symbol, char* buffer, int32_t size) {
  const auto args = [&] { return SymbolArgument(state_, symbol) + ", " + std::to_string(size); };
  return operation("SymbolToText", args, TextPlace<Place<char>>(buffer, size), [&](const Gate&) {
    // The name belongs to the symbol table and may move when more names are interned, so it is
    // copied out at once and the pointer is not kept.
    const std::string* name = state_.symbols.name(symbol);
    if (name == nullptr) {
      misuse("SymbolToText of a number that is no symbol");
      return kStatusFailed;
    }
    CopyText(*name, buffer, size);
    return kStatusOk;
  });
}

HostStatus ValueService::GetValueType(const HostValue* value, ValueType* type) {
  return operation(
      "GetValueType", [&] { return ValueArgument(state_, value); },
      Place<ValueType>{type, kTypeVoid, "a place for the type"},
      [&](const Gate&) {
        // TypeOf both tests the record and writes the type. The null test must stand first,
        // because the record is passed by dereferencing it.
        if (value == nullptr || !state_.values.TypeOf(*value, type)) {
          misuse("GetValueType of a record that is no live value");
          return kStatusFailed;
        }
        return kStatusOk;
      });
}

HostStatus ValueService::ReleaseValue(HostValue* value) {
  return operation(
      "ReleaseValue", [&] { return ValueArgument(state_, value); },
      [&](const Gate&) {
        // Null has to be caught here, as release is given the record itself. Whether the record is
        // a live value is left to release, which is told the operation's name.
        if (value == nullptr) {
          misuse("ReleaseValue without a value");
          return kStatusFailed;
        }
        return state_.values.release(*value, "value.ReleaseValue") ? kStatusOk : kStatusFailed;
      });
}

HostStatus ValueService::ValueToFloat(const HostValue* value, double* number) {
  return operation(
      "ValueToFloat", [&] { return ValueArgument(state_, value); },
      Place<double>{number, 0, "a place for the number"},
      [&](const Gate&) {
        // Integers are accepted too, and must be handled before typedValue, which is asked for
        // floats only. Their number sits in the payload, and the cast restores its sign:
        // 0xFFFFFFFF becomes -1, not 4294967295.
        if (value != nullptr && value->tag == kIntegerTag) {
          *number = static_cast<int32_t>(value->payload);
          return kStatusOk;
        }
        const ValueData* data = typedValue(value, kTypeFloat, "ValueToFloat");
        if (data == nullptr) return kStatusFailed;
        *number = data->number;
        return kStatusOk;
      });
}

// Integers in decimal, strings as their bytes, symbols by name, VOID as
// nothing, everything else as its value text.
HostStatus ValueService::ValueToText(const HostValue* value, char* buffer, int32_t size) {
  const auto args = [&] { return ValueArgument(state_, value) + ", " + std::to_string(size); };
  return operation("ValueToText", args, TextPlace<Place<char>>(buffer, size), [&](const Gate&) {
    ValueType type;
    // Sets type as well, so the switch below may only run once this test has passed.
    if (value == nullptr || !state_.values.TypeOf(*value, &type)) {
      misuse("ValueToText of a record that is no live value");
      return kStatusFailed;
    }
    std::string text;
    switch (type) {
      case kTypeVoid:
        // VOID leaves text empty, so the buffer receives just the terminating zero.
        break;
      case kTypeInteger:
        text = std::to_string(static_cast<int32_t>(value->payload));
        break;
      case kTypeSymbol:
        // A name that is found goes straight to the buffer and skips the shared copy at the end; a
        // payload without a name is a misuse.
        if (const std::string* name = state_.symbols.name(value->payload)) {
          CopyText(*name, buffer, size);
          return kStatusOk;
        }
        misuse("ValueToText of a symbol record whose number is no symbol");
        return kStatusFailed;
      case kTypeString:
        // The result of data is used without a null test, because TypeOf has just found a live
        // string.
        CopyText(state_.values.data(*value)->bytes, buffer, size);
        return kStatusOk;
      default:
        // The printed text is converted before it is cut to size. Windows-1252 has one byte per
        // character, so the cut in CopyText cannot split one, as it could in UTF-8.
        valuetext::Utf8ToWindows1252(PrintValueText(state_, *value), &text, nullptr);
        break;
    }
    CopyText(text, buffer, size);
    return kStatusOk;
  });
}

HostStatus ValueService::GetStringPointer(const HostValue* value, const char** text) {
  return operation(
      "GetStringPointer", [&] { return ValueArgument(state_, value); },
      Place<const char*>{text, nullptr, "a place for the pointer"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, kTypeString, "GetStringPointer");
        if (data == nullptr) return kStatusFailed;
        // The caller gets a pointer into the value's own bytes, not a copy, so the value is pinned
        // before the pointer is handed out. ReleaseStringPointer takes the pin off again.
        state_.values.pin(*value);
        *text = data->bytes.c_str();
        return kStatusOk;
      });
}

HostStatus ValueService::ReleaseStringPointer(const HostValue* value) {
  return operation(
      "ReleaseStringPointer", [&] { return ValueArgument(state_, value); },
      [&](const Gate&) {
        // The null test comes first so that unpin is never reached without a record. A null value
        // and a refused unpin give the same failure.
        const bool unpinned =
            value != nullptr && state_.values.unpin(*value, "value.ReleaseStringPointer");
        return unpinned ? kStatusOk : kStatusFailed;
      });
}

HostStatus ValueService::ValueToPoint(const HostValue* value, HostPoint* point) {
  return operation(
      "ValueToPoint", [&] { return ValueArgument(state_, value); },
      Place<HostPoint>{point, HostPoint{}, "a place for the point"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, kTypePoint, "ValueToPoint");
        if (data == nullptr) return kStatusFailed;
        // Copies as many numbers as v holds, in the order in which MakePointValue stored them.
        std::memcpy(point->v, data->ints, sizeof point->v);
        return kStatusOk;
      });
}

HostStatus ValueService::ValueToRect(const HostValue* value, HostRect* rect) {
  return operation(
      "ValueToRect", [&] { return ValueArgument(state_, value); },
      Place<HostRect>{rect, HostRect{}, "a place for the rect"},
      [&](const Gate&) {
        const ValueData* data = typedValue(value, kTypeRect, "ValueToRect");
        if (data == nullptr) return kStatusFailed;
        // Points and rects share the ints array, so the type check above is what keeps a point
        // from being read as a rect with two numbers that were never set for it.
        std::memcpy(rect->v, data->ints, sizeof rect->v);
        return kStatusOk;
      });
}

HostStatus ValueService::MakeIntegerValue(int32_t number, HostValue* value) {
  return operation(
      "MakeIntegerValue", [&] { return std::to_string(number); },
      Place<HostValue>{value, kVoidValue, "a place for the value"},
      [&](const Gate&) {
        *value = ValueStore::integer(number);
        // Notes the number together with whether any object is live at this moment; no other make
        // operation here does so.
        state_.lastInteger.note(number, state_.objects.liveCount() > 0);
        return kStatusOk;
      });
}

HostStatus ValueService::MakeSymbolValue(HostSymbol symbol, HostValue* value) {
  return operation(
      "MakeSymbolValue", [&] { return SymbolArgument(state_, symbol); },
      Place<HostValue>{value, kVoidValue, "a place for the value"},
      [&](const Gate&) {
        // Tested before the record is built, so that no symbol value leaves here without a name
        // behind it.
        if (state_.symbols.name(symbol) == nullptr) {
          misuse("MakeSymbolValue of a number that is no symbol");
          return kStatusFailed;
        }
        *value = ValueStore::symbol(symbol);
        return kStatusOk;
      });
}

HostStatus ValueService::MakeFloatValue(double number, HostValue* value) {
  return operation(
      "MakeFloatValue", [&] { return valuetext::FormatFloat(number); },
      Place<HostValue>{value, kVoidValue, "a place for the value"},
      [&](const Gate&) {
        ValueData* data;
        *value = state_.values.make(kTypeFloat, &data);
        // An integral number stays a float value: 3.0 is stored under kTypeFloat and does not turn
        // into an integer.
        data->number = number;
        return kStatusOk;
      });
}

HostStatus ValueService::MakeStringValue(const char* text, HostValue* value) {
  return operation(
      "MakeStringValue", [&] { return TextArgument(text); },
      Place<HostValue>{value, kVoidValue, "a text or a place for the value", text != nullptr},
      [&](const Gate&) {
        std::string bytes = text;  // before the value is made, so that no memory fault leaks it
        ValueData* data;
        *value = state_.values.make(kTypeString, &data);
        // Moving the bytes allocates nothing, so no step that could fail is left once the value
        // exists.
        data->bytes = std::move(bytes);
        return kStatusOk;
      });
}

HostStatus ValueService::MakePointValue(const HostPoint* point, HostValue* value) {
  const auto args = [&] {
    // The argument text may be wanted for a null point as well, so it has its own test.
    return point == nullptr ? std::string("null")
                            : std::to_string(point->v[0]) + ", " + std::to_string(point->v[1]);
  };
  return operation(
      "MakePointValue", args,
      Place<HostValue>{value, kVoidValue, "a point or a place for the value", point != nullptr},
      [&](const Gate&) {
        ValueData* data;
        *value = state_.values.make(kTypePoint, &data);
        // The value keeps its own copy of the numbers; the caller's point is not referred to
        // afterwards.
        std::memcpy(data->ints, point->v, sizeof point->v);
        return kStatusOk;
      });
}

HostStatus ValueService::MakeRectValue(const HostRect* rect, HostValue* value) {
  const auto args = [&] {
    if (rect == nullptr) return std::string("null");
    return std::to_string(rect->v[0]) + ", " + std::to_string(rect->v[1]) + ", " +
           std::to_string(rect->v[2]) + ", " + std::to_string(rect->v[3]);
  };
  // The null test of rect travels in the Place next to the pointer for the result; the body
  // depends on it when it reads rect->v.
  return operation(
      "MakeRectValue", args,
      Place<HostValue>{value, kVoidValue, "a rect or a place for the value", rect != nullptr},
      [&](const Gate&) {
        ValueData* data;
        *value = state_.values.make(kTypeRect, &data);
        // All four numbers are stored as given: no order among them is checked or restored.
        std::memcpy(data->ints, rect->v, sizeof rect->v);
        return kStatusOk;
      });
}

}  // namespace hostsim
