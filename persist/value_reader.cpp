// The value reader's two recursive steps, the record of one value and the
// body of a list, and the payload of every other type code.
#include "persist/value_reader.h"

#include <cstring>

#include "persist/byte_order.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/symbol_table.h"
#include "persist/text_conversion.h"

ValueReader::ValueReader(Operation& op, uint8_t* begin, uint8_t* end)
    : op_(op), s_(op.services), value_(s_.value), list_(s_.list), at_(begin), end_(end) {}

ErrorCode ValueReader::Read(HostValue* dest, Ending ending) {
  *dest = kVoidValue;
  if (ErrorCode e = Value(dest, 0)) return e;
  // The table begins right where the value ends; a gap means the file is
  // not what it claims to be.
  if (ending == Ending::kAtTheEnd && at_ != end_) {
    Discard(dest);
    return error::kRead;
  }
  return error::kOk;
}

inline bool ValueReader::Quick(HostValue* dest, ErrorCode* result) {
  constexpr uint32_t kInteger = format::kTypeCodeSize + format::kFixedSize<format::kInteger>;
  constexpr uint32_t kSymbol = format::kTypeCodeSize + format::kFixedSize<format::kSymbol>;
  static_assert(kSymbol <= kInteger);
  // One check of the bytes left for either record; fewer, near the end,
  // take the general step.
  if (static_cast<uintptr_t>(end_ - at_) < kInteger) return false;
  const uint32_t code = LoadBe32(at_);
  if (code == format::kInteger) {
    const auto number = static_cast<int32_t>(LoadBe32(at_ + format::kTypeCodeSize));
    at_ += kInteger;
    const HostStatus s = value_->MakeIntegerValue(number, dest);
    if (s != kStatusOk) Discard(dest);
    // The maker's own status is the result, as the host gave it.
    *result = ErrorCode::FromHostStatus(s);
    return true;
  }
  if (code == format::kSymbol) {
    const uint16_t index = LoadBe16(at_ + format::kTypeCodeSize);
    if (index >= op_.symbols.count) return false;
    at_ += kSymbol;
    value_->MakeSymbolValue(IndexToSymbol(op_.symbols, index), dest);  // status not looked at
    *result = error::kOk;
    return true;
  }
  if (code == format::kString) {
    static_assert(format::kTypeCodeSize + format::kFixedSize<format::kString> == kInteger);
    const uint32_t length = LoadBe32(at_ + format::kTypeCodeSize);
    // A text that fits and ends with its zero byte; any other takes the
    // general step, which tells the damage.
    if (length == 0 || length > static_cast<uintptr_t>(end_ - at_) - kInteger) return false;
    char* text = reinterpret_cast<char*>(at_ + kInteger);
    if (text[length - 1] != '\0') return false;
    at_ += kInteger + length;
    *result = MakeText(text, length, dest);
    return true;
  }
  return false;
}

ErrorCode ValueReader::Value(HostValue* dest, uint32_t depth) {
  const uint8_t* field = Take(format::kTypeCodeSize);
  if (field == nullptr) return error::kRead;
  const uint32_t code = LoadBe32(field);
  // The two commonest records, an integer and a symbol (every property's
  // key), read here without the general payload step.
  if (code == format::kInteger) {
    const uint8_t* b = Take(format::kFixedSize<format::kInteger>);
    if (b == nullptr) return error::kRead;
    const HostStatus s = value_->MakeIntegerValue(static_cast<int32_t>(LoadBe32(b)), dest);
    if (s != kStatusOk) Discard(dest);
    // The maker's own status is the result, as the host gave it.
    return ErrorCode::FromHostStatus(s);
  }
  if (code == format::kSymbol) {
    const uint8_t* b = Take(format::kFixedSize<format::kSymbol>);
    if (b == nullptr) return error::kRead;
    return Symbol(b, dest);
  }
  if (code == format::kList || code == format::kPropList) {
    return List(dest, code == format::kPropList, depth + 1);
  }
  if (code == format::kString) {
    const uint8_t* b = Take(format::kFixedSize<format::kString>);
    if (b == nullptr) return error::kRead;
    return Text(LoadBe32(b), dest);
  }
  return Payload(code, dest);
}

ErrorCode ValueReader::List(HostValue* dest, bool properties, uint32_t level) {
  if (level > format::kMaxNesting) return error::kRead;
  if (properties) {
    list_->NewPropertyList(dest);
  } else {
    list_->NewList(dest);
  }
  static_assert(format::kFixedSize<format::kList> == sizeof(uint16_t));
  const uint8_t* field = Take(format::kFixedSize<format::kList>);
  ErrorCode result = field != nullptr ? error::kOk : error::kRead;
  const uint32_t n = field != nullptr ? LoadBe16(field) : 0;
  // The list holds references of its own: each entry's and property's
  // are given back once it is in.
  if (!properties) {
    for (uint32_t i = 0; i < n && result == error::kOk; ++i) {
      HostValue entry = kVoidValue;
      if (!Quick(&entry, &result)) result = Value(&entry, level);
      if (result == error::kOk && list_->AppendToList(dest, &entry) != kStatusOk) {
        result = error::kListAppend;
      }
      Discard(&entry);
    }
  } else {
    for (uint32_t i = 0; i < n && result == error::kOk; ++i) {
      HostValue property = kVoidValue;
      HostValue entry = kVoidValue;
      if (!Quick(&property, &result)) result = Value(&property, level);
      if (result == error::kOk && !Quick(&entry, &result)) result = Value(&entry, level);
      if (result == error::kOk && list_->AddProperty(dest, &property, &entry) != kStatusOk) {
        result = error::kListAppend;
      }
      Discard(&property);
      Discard(&entry);
    }
  }
  // A list that cannot be finished is given back whole.
  if (result != error::kOk) Discard(dest);
  return result;
}

ErrorCode ValueReader::Symbol(const uint8_t* field, HostValue* dest) {
  const uint16_t index = LoadBe16(field);
  // Also the case of a file without a table: its count is 0.
  if (index >= op_.symbols.count) return error::kRead;
  value_->MakeSymbolValue(IndexToSymbol(op_.symbols, index), dest);  // status not looked at
  return error::kOk;
}

ErrorCode ValueReader::Payload(uint32_t code, HostValue* dest) {
  const format::RecordKind kind = format::KindOf(code);
  // The fixed part of every kind: the whole payload, or a text's or
  // handle's length.
  const uint8_t* b = Take(kind.fixedSize);
  if (b == nullptr) return error::kRead;
  HostStatus s;  // of the makers whose status is looked at
  switch (kind.payload) {
    case format::Payload::kNone:
      *dest = kVoidValue;  // the host's record, set without a call
      return error::kOk;
    case format::Payload::kInt32: {
      s = s_.value->MakeIntegerValue(static_cast<int32_t>(LoadBe32(b)), dest);
      if (s != kStatusOk) Discard(dest);
      // The maker's own status is the result, as the host gave it.
      return ErrorCode::FromHostStatus(s);
    }
    case format::Payload::kSymbolIndex:
    case format::Payload::kUnstorable:
      // 4, 13, 14, 15 and every code above 20: what the writer stores for a
      // value it cannot store, read back as the symbol it names.
      return Symbol(b, dest);
    case format::Payload::kText:
      return Text(LoadBe32(b), dest);
    case format::Payload::kHandleBytes:
      return HandleBytes(code, LoadBe32(b), dest);
    case format::Payload::kDouble:
      if (code == format::kFloat) {
        s_.value->MakeFloatValue(LoadDouble(b), dest);  // status not looked at
        return error::kOk;
      }
      s = s_.doubleValue->MakeType19Value(LoadDouble(b), dest);
      break;
    case format::Payload::kWords:
      if (code == format::kPoint) {
        HostPoint point;
        static_assert(std::size(point.v) == format::KindOf(format::kPoint).words);
        for (uint32_t i = 0; i < kind.words; ++i) {
          point.v[i] = static_cast<int32_t>(LoadBe32(b + format::kWordSize * i));
        }
        s_.value->MakePointValue(&point, dest);  // status not looked at
        return error::kOk;
      }
      if (code == format::kRect) {
        HostRect rect;
        static_assert(std::size(rect.v) == format::KindOf(format::kRect).words);
        for (uint32_t i = 0; i < kind.words; ++i) {
          rect.v[i] = static_cast<int32_t>(LoadBe32(b + format::kWordSize * i));
        }
        s_.value->MakeRectValue(&rect, dest);  // status not looked at
        return error::kOk;
      }
      {
        HostWordPair pair;
        static_assert(std::size(pair.w) == format::KindOf(format::kPair11).words);
        for (uint32_t i = 0; i < kind.words; ++i) pair.w[i] = LoadBe32(b + format::kWordSize * i);
        s = s_.miscValue->MakeType11Value(&pair, dest);
      }
      break;
    case format::Payload::kInt16: {
      const auto number = static_cast<int16_t>(LoadBe16(b));
      s = code == format::kShort12   ? s_.miscValue->MakeType12Value(&number, dest)
          : code == format::kShort16 ? s_.miscValue->MakeType16Value(&number, dest)
                                     : s_.miscValue->MakeType17Value(&number, dest);
      break;
    }
    case format::Payload::kHostBytes4: {
      HostQuad quad;
      static_assert(sizeof(quad.bytes) == format::kHostBytesSize);
      std::memcpy(quad.bytes, b, sizeof(quad.bytes));  // the host's own order
      s = s_.longValue->MakeType18Value(&quad, dest);
      break;
    }
    default:  // the lists, read by List
      return error::kRead;
  }
  if (s == kStatusOk) return error::kOk;
  Discard(dest);
  return error::kToLingo;
}

ErrorCode ValueReader::Text(uint32_t length, HostValue* dest) {
  // The stored text ends with its zero byte, which the length counts.
  if (length == 0) return error::kRead;
  auto* text = reinterpret_cast<char*>(Take(length));
  if (text == nullptr) return error::kRead;
  // A saved text ends with its zero byte; only a damaged one needs the
  // search for a zero byte elsewhere.
  if (text[length - 1] != '\0' && std::memchr(text, 0, length) == nullptr) return error::kRead;
  return MakeText(text, length, dest);
}

ErrorCode ValueReader::MakeText(char* text, uint32_t length, HostValue* dest) {
  if (HasUpperBytes(text, length)) ConvertText(text, length, kMacToWindows);
  value_->MakeStringValue(text, dest);  // status not looked at
  return error::kOk;
}

ErrorCode ValueReader::HandleBytes(uint32_t code, uint32_t length, HostValue* dest) {
  const uint8_t* bytes = Take(length);
  if (bytes == nullptr) return error::kRead;

  // The maker takes over a handle of its own.
  HostHandle& h = op_.scratch;
  h = s_.memory->NewHandle(length);
  if (h == nullptr) return error::kMemory;
  void* block = s_.memory->LockHandle(h);
  if (block == nullptr && length > 0) return error::kMemory;  // not locked
  if (length > 0) std::memcpy(block, bytes, length);
  const HostStatus s = code == format::kHandle5 ? s_.mediaValue->MakeType5ValueFromHandle(h, dest)
                                                : s_.mediaValue->MakeType20ValueFromHandle(h, dest);
  const ErrorCode result = s == kStatusOk ? error::kOk : error::kToLingo;
  s_.memory->UnlockHandle(h);
  // The new value owns the handle, also one that a failing maker made all
  // the same: giving the value back frees it. Otherwise the handle stays in
  // the scratch field for the load to free.
  if (result == error::kOk || !IsVoid(*dest)) h = nullptr;
  if (result != error::kOk) Discard(dest);
  return result;
}
