// The value writer's two recursive steps, the record of one value and the
// body of a list, and the payload of every other type code.
#include "persist/value_writer.h"

#include <cstring>
#include <new>
#include <vector>

#include "persist/byte_order.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/symbol_table.h"
#include "persist/text_conversion.h"

namespace {

bool FitsLengthField(size_t length) { return (static_cast<uint64_t>(length) >> 32) == 0; }

class ValueWriter {
 public:
  ValueWriter(Operation& op, HostStream* stream) : op_(op), s_(op.services), stream_(stream) {}

  // depth: how many lists enclose the value.
  ErrorCode Value(const HostValue* value, uint32_t depth);

 private:
  ErrorCode List(const HostValue* list, uint32_t level);
  // Everything but the lists; kept out of the recursive frames so that
  // deep nesting costs little stack.
  [[gnu::noinline]] ErrorCode Payload(ValueType code, const HostValue* value);
  ErrorCode Text(const HostValue* value);
  ErrorCode HandleBytes(ValueType code, const HostValue* value);
  ErrorCode Symbol(HostSymbol symbol);

  ErrorCode Write(const void* bytes, uint32_t count) {
    uint32_t written = 0;
    return stream_->Write(bytes, count, &written) == kStatusOk ? error::kOk : error::kWrite;
  }
  ErrorCode Write16(uint16_t v) {
    uint8_t b[2];
    store_be16(b, v);
    return Write(b, sizeof(b));
  }
  ErrorCode Write32(uint32_t v) {
    uint8_t b[4];
    store_be32(b, v);
    return Write(b, sizeof(b));
  }
  ErrorCode WriteDouble(double number) {
    uint8_t b[8];
    std::memcpy(b, &number, sizeof(b));
    ReverseBytes(b, sizeof(b));
    return Write(b, sizeof(b));
  }
  // A list's entry or property: given back also when the host's status
  // says it failed but a value was stored all the same.
  void Release(HostValue* v) {
    if (!IsVoid(*v)) s_.value->ReleaseValue(v);
  }

  Operation& op_;
  const Services& s_;
  HostStream* stream_;
  std::vector<char> text_;  // the Mac Roman copy of a string, reused
};

ErrorCode ValueWriter::Value(const HostValue* value, uint32_t depth) {
  ValueType code = kTypeVoid;
  s_.value->GetValueType(value, &code);
  if (ErrorCode e = Write32(code)) return e;
  if (code == format::kList || code == format::kPropList) return List(value, depth + 1);
  return Payload(code, value);
}

ErrorCode ValueWriter::List(const HostValue* list, uint32_t level) {
  if (level > format::kMaxNesting) return error::kFromLingo;
  ValueType code = kTypeVoid;
  s_.value->GetValueType(list, &code);
  const bool properties = code == format::kPropList;
  const int32_t n = s_.list->CountEntries(list);
  // The count is 16 bits wide: refuse before writing it rather than store
  // a count that differs from the entries that follow.
  if (n < 0 || static_cast<uint32_t>(n) > format::kMaxEntries) return error::kFromLingo;
  if (ErrorCode e = Write16(static_cast<uint16_t>(n))) return e;

  for (int32_t i = 1; i <= n; ++i) {
    HostValue item = kVoidValue;
    if (properties) {
      if (s_.list->GetPropertyName(list, i, &item) != kStatusOk) {
        Release(&item);
        return error::kListAccess;
      }
      const ErrorCode e = Value(&item, level);
      Release(&item);
      if (e) return e;
      item = kVoidValue;
    }
    if (s_.list->GetEntry(list, i, &item) != kStatusOk) {
      Release(&item);
      return error::kListAccess;
    }
    const ErrorCode e = Value(&item, level);
    Release(&item);
    if (e) return e;
  }
  return error::kOk;
}

ErrorCode ValueWriter::Symbol(HostSymbol symbol) {
  uint16_t index = 0;
  if (ErrorCode e = SymbolToIndex(op_, &index, symbol)) return e;
  return Write16(index);
}

ErrorCode ValueWriter::Payload(ValueType code, const HostValue* value) {
  switch (code) {
    case format::kVoid:
      return error::kOk;
    case format::kInteger:
      return Write32(value->payload);
    case format::kSymbol:
      return Symbol(value->payload);
    case format::kString:
      return Text(value);
    case format::kHandle5:
    case format::kHandle20:
      return HandleBytes(code, value);
    case format::kFloat: {
      double number = 0;
      s_.value->ValueToFloat(value, &number);
      return WriteDouble(number);
    }
    case format::kPoint: {
      HostPoint point = {};
      s_.value->ValueToPoint(value, &point);
      uint8_t b[8];
      for (int i = 0; i < 2; ++i) store_be32(b + 4 * i, static_cast<uint32_t>(point.v[i]));
      return Write(b, sizeof(b));
    }
    case format::kRect: {
      HostRect rect = {};
      s_.value->ValueToRect(value, &rect);
      uint8_t b[16];
      for (int i = 0; i < 4; ++i) store_be32(b + 4 * i, static_cast<uint32_t>(rect.v[i]));
      return Write(b, sizeof(b));
    }
    case format::kPair11: {
      HostWordPair pair = {};
      if (s_.miscValue->GetType11Record(value, &pair) != kStatusOk) return error::kFromLingo;
      uint8_t b[8];
      store_be32(b, pair.w[0]);
      store_be32(b + 4, pair.w[1]);
      return Write(b, sizeof(b));
    }
    case format::kShort12:
    case format::kShort16:
    case format::kShort17: {
      int16_t number = 0;
      HostStatus s = code == format::kShort12   ? s_.miscValue->GetType12Value(value, &number)
                     : code == format::kShort16 ? s_.miscValue->GetType16Value(value, &number)
                                                : s_.miscValue->GetType17Value(value, &number);
      if (s != kStatusOk) return error::kFromLingo;
      return Write16(static_cast<uint16_t>(number));
    }
    case format::kQuad18: {
      HostQuad quad = {};
      if (s_.longValue->GetType18Value(value, &quad) != kStatusOk) return error::kFromLingo;
      return Write(quad.bytes, sizeof(quad.bytes));  // in the host's own order
    }
    case format::kDouble19: {
      double number = 0;
      if (s_.doubleValue->GetType19Value(value, &number) != kStatusOk) return error::kWrite;
      return WriteDouble(number);
    }
    default:
      // 4, 13, 14, 15 and every code above 20: the record keeps its code
      // and names #unknown.
      return Symbol(s_.symUnknown);
  }
}

ErrorCode ValueWriter::Text(const HostValue* value) {
  const char* text = nullptr;
  s_.value->GetStringPointer(value, &text);
  if (text == nullptr) return error::kFromLingo;  // nothing to write, nothing pinned

  ErrorCode result = error::kOk;
  const size_t length = std::strlen(text) + 1;  // the zero byte is stored too
  if (!FitsLengthField(length)) {
    result = error::kFromLingo;
  } else if ((result = Write32(static_cast<uint32_t>(length))) == error::kOk) {
    // Converted in a copy: the host's text stays as it is.
    try {
      if (text_.size() < length) text_.resize(length);
    } catch (const std::bad_alloc&) {
      result = error::kMemory;
    }
    if (result == error::kOk) {
      std::memcpy(text_.data(), text, length);
      ConvertText(text_.data(), static_cast<uint32_t>(length), kWindowsToMac);
      result = Write(text_.data(), static_cast<uint32_t>(length));
    }
  }
  s_.value->ReleaseStringPointer(value);
  return result;
}

// Code 5 hands out a new handle that the writer frees; code 20 hands out
// the value's own handle, which stays the host's.
ErrorCode ValueWriter::HandleBytes(ValueType code, const HostValue* value) {
  const bool ours = code == format::kHandle5;
  HostHandle& h = op_.scratch;
  h = nullptr;
  if (ours) {
    if (s_.mediaValue->GetType5Handle(value, &h) != kStatusOk) return error::kFromLingo;
  } else {
    s_.mediaValue->GetType20Handle(value, &h);
  }
  if (h == nullptr) return error::kFromLingo;

  const uint32_t size = s_.memory->HandleSize(h);
  ErrorCode result = Write32(size);
  if (result == error::kOk) {
    const void* bytes = s_.memory->LockHandle(h);
    if (bytes == nullptr && size > 0) {
      result = error::kMemory;  // not locked: nothing to unlock
    } else {
      result = Write(bytes, size);
      s_.memory->UnlockHandle(h);
    }
  }
  // After a failure a handle of ours stays in the scratch field for the
  // save to free; the host's own handle must never be freed.
  if (result != error::kOk && ours) return result;
  if (ours) s_.memory->FreeHandle(h);
  h = nullptr;
  return result;
}

}  // namespace

ErrorCode WriteValue(Operation& op, const HostValue* value, HostStream* stream) {
  ValueWriter writer(op, stream);
  return writer.Value(value, 0);
}
