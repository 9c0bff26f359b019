// The value reader's two recursive steps, the record of one value and the
// body of a list, and the payload of every other type code.
#include "persist/value_reader.h"

#include <cstring>

#include "persist/byte_order.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/symbol_table.h"
#include "persist/text_conversion.h"

namespace {

double LoadDouble(uint8_t (&b)[8]) {
  ReverseBytes(b, sizeof(b));
  double number;
  std::memcpy(&number, b, sizeof(number));
  return number;
}

}  // namespace

ValueReader::ValueReader(Operation& op, HostStream* stream, uint32_t start, uint32_t end,
                         bool endInFile)
    : op_(op),
      s_(op.services),
      stream_(stream),
      position_(start),
      end_(end),
      endInFile_(endInFile) {}

ErrorCode ValueReader::Read(HostValue* dest) {
  *dest = kVoidValue;
  return Value(dest, 0);
}

void ValueReader::Discard(HostValue* v) {
  if (!IsVoid(*v)) s_.value->ReleaseValue(v);
  *v = kVoidValue;
}

// A read never reaches past the value's end: what lies there is the table,
// or nothing.
ErrorCode ValueReader::Bytes(void* buffer, uint32_t count) {
  if (count > Left()) return error::kRead;
  if (stream_->Read(buffer, count, nullptr) != kStatusOk) return error::kRead;
  position_ += count;
  return error::kOk;
}

ErrorCode ValueReader::Value(HostValue* dest, uint32_t depth) {
  uint8_t b[4];
  if (ErrorCode e = Bytes(b, sizeof(b))) return e;
  const uint32_t code = load_be32(b);
  if (code == format::kList || code == format::kPropList) {
    return List(dest, code == format::kPropList, depth + 1);
  }
  return Payload(code, dest);
}

ErrorCode ValueReader::List(HostValue* dest, bool properties, uint32_t level) {
  if (level > format::kMaxNesting) return error::kRead;
  if (properties) {
    s_.list->NewPropertyList(dest);
  } else {
    s_.list->NewList(dest);
  }
  uint8_t b[2];
  ErrorCode result = Bytes(b, sizeof(b));
  const uint32_t n = result == error::kOk ? load_be16(b) : 0;
  for (uint32_t i = 0; i < n && result == error::kOk; ++i) {
    HostValue property = kVoidValue;
    HostValue entry = kVoidValue;
    result = Entry(&entry, properties ? &property : nullptr, level);
    if (result == error::kOk) {
      const HostStatus s = properties ? s_.list->AddProperty(dest, &property, &entry)
                                      : s_.list->AppendToList(dest, &entry);
      if (s != kStatusOk) result = error::kListAppend;
    }
    // The list holds references of its own.
    Discard(&property);
    Discard(&entry);
  }
  // A list that cannot be finished is given back whole.
  if (result != error::kOk) Discard(dest);
  return result;
}

ErrorCode ValueReader::Entry(HostValue* entry, HostValue* property, uint32_t level) {
  if (property != nullptr) {
    if (ErrorCode e = Value(property, level)) return e;
  }
  return Value(entry, level);
}

ErrorCode ValueReader::Symbol(HostValue* dest) {
  uint8_t b[2];
  if (ErrorCode e = Bytes(b, sizeof(b))) return e;
  const uint16_t index = load_be16(b);
  // Also the case of a file without a table: its count is 0.
  if (index >= op_.symbols.count) return error::kRead;
  s_.value->MakeSymbolValue(IndexToSymbol(op_, index), dest);
  return error::kOk;
}

ErrorCode ValueReader::Payload(uint32_t code, HostValue* dest) {
  switch (code) {
    case format::kVoid:
      *dest = kVoidValue;  // the host's record, set without a call
      return error::kOk;
    case format::kInteger: {
      uint8_t b[4];
      if (ErrorCode e = Bytes(b, sizeof(b))) return e;
      const HostStatus s = s_.value->MakeIntegerValue(static_cast<int32_t>(load_be32(b)), dest);
      if (s != kStatusOk) Discard(dest);
      // The maker's own status is the result, as the host gave it.
      return ErrorCode::FromHostStatus(s);
    }
    case format::kSymbol:
      return Symbol(dest);
    case format::kString:
      return Text(dest);
    case format::kHandle5:
    case format::kHandle20:
      return HandleBytes(code, dest);
    case format::kFloat: {
      uint8_t b[8];
      if (ErrorCode e = Bytes(b, sizeof(b))) return e;
      s_.value->MakeFloatValue(LoadDouble(b), dest);
      return error::kOk;
    }
    case format::kPoint: {
      uint8_t b[8];
      if (ErrorCode e = Bytes(b, sizeof(b))) return e;
      HostPoint point;
      for (int i = 0; i < 2; ++i) point.v[i] = static_cast<int32_t>(load_be32(b + 4 * i));
      s_.value->MakePointValue(&point, dest);
      return error::kOk;
    }
    case format::kRect: {
      uint8_t b[16];
      if (ErrorCode e = Bytes(b, sizeof(b))) return e;
      HostRect rect;
      for (int i = 0; i < 4; ++i) rect.v[i] = static_cast<int32_t>(load_be32(b + 4 * i));
      s_.value->MakeRectValue(&rect, dest);
      return error::kOk;
    }
    default:
      break;
  }

  // The kinds whose maker's status is looked at.
  HostStatus s;
  switch (code) {
    case format::kPair11: {
      uint8_t b[8];
      if (ErrorCode e = Bytes(b, sizeof(b))) return e;
      const HostWordPair pair = {{load_be32(b), load_be32(b + 4)}};
      s = s_.miscValue->MakeType11Value(&pair, dest);
      break;
    }
    case format::kShort12:
    case format::kShort16:
    case format::kShort17: {
      uint8_t b[2];
      if (ErrorCode e = Bytes(b, sizeof(b))) return e;
      const auto number = static_cast<int16_t>(load_be16(b));
      s = code == format::kShort12   ? s_.miscValue->MakeType12Value(&number, dest)
          : code == format::kShort16 ? s_.miscValue->MakeType16Value(&number, dest)
                                     : s_.miscValue->MakeType17Value(&number, dest);
      break;
    }
    case format::kQuad18: {
      HostQuad quad;
      if (ErrorCode e = Bytes(quad.bytes, sizeof(quad.bytes))) return e;  // the host's own order
      s = s_.longValue->MakeType18Value(&quad, dest);
      break;
    }
    case format::kDouble19: {
      uint8_t b[8];
      if (ErrorCode e = Bytes(b, sizeof(b))) return e;
      s = s_.doubleValue->MakeType19Value(LoadDouble(b), dest);
      break;
    }
    default:
      // 4, 13, 14, 15 and every code above 20: what the writer stores for a
      // value it cannot store, read back as the symbol it names.
      return Symbol(dest);
  }
  if (s == kStatusOk) return error::kOk;
  Discard(dest);
  return error::kToLingo;
}

// The length of a payload of codes 3, 5 and 20, refused when the value's
// remaining bytes cannot hold it, so that no handle is ever asked for more
// than the file holds.
ErrorCode ValueReader::StoredLength(uint32_t* length) {
  uint8_t b[4];
  if (ErrorCode e = Bytes(b, sizeof(b))) return e;
  *length = load_be32(b);
  if (*length > Left()) return error::kRead;
  if (*length > 0) return EnsureEndInFile();
  return error::kOk;
}

// Without a symbol table nothing read so far shows that the file reaches
// the table position it names; one read of the value's last byte does.
ErrorCode ValueReader::EnsureEndInFile() {
  if (endInFile_) return error::kOk;
  uint8_t last;
  if (stream_->SetPosition(end_ - 1) != kStatusOk) return error::kPositionStream;
  const bool there = stream_->Read(&last, 1, nullptr) == kStatusOk;
  if (stream_->SetPosition(position_) != kStatusOk) return error::kPositionStream;
  if (!there) return error::kRead;
  endInFile_ = true;
  return error::kOk;
}

ErrorCode ValueReader::Text(HostValue* dest) {
  uint32_t length = 0;
  if (ErrorCode e = StoredLength(&length)) return e;
  // The stored text ends with its zero byte, which the length counts.
  if (length == 0) return error::kRead;

  HostHandle& h = op_.scratch;
  h = nullptr;
  h = s_.memory->NewHandle(length);
  if (h == nullptr) return error::kMemory;
  auto* text = static_cast<char*>(s_.memory->LockHandle(h));
  if (text == nullptr) return error::kMemory;  // not locked; the load frees the handle
  ErrorCode result = Bytes(text, length);
  if (result == error::kOk && std::memchr(text, 0, length) == nullptr) result = error::kRead;
  if (result != error::kOk) {
    s_.memory->UnlockHandle(h);
    return result;  // the handle stays in the scratch field for the load to free
  }
  ConvertText(text, length, kMacToWindows);
  s_.value->MakeStringValue(text, dest);
  s_.memory->UnlockHandle(h);
  s_.memory->FreeHandle(h);
  h = nullptr;
  return error::kOk;
}

ErrorCode ValueReader::HandleBytes(uint32_t code, HostValue* dest) {
  uint32_t length = 0;
  if (ErrorCode e = StoredLength(&length)) return e;

  HostHandle& h = op_.scratch;
  h = nullptr;
  h = s_.memory->NewHandle(length);
  if (h == nullptr) return error::kMemory;
  void* block = s_.memory->LockHandle(h);
  if (block == nullptr && length > 0) return error::kMemory;  // not locked
  ErrorCode result = Bytes(block, length);
  if (result == error::kOk) {
    const HostStatus s = code == format::kHandle5
                             ? s_.mediaValue->MakeType5ValueFromHandle(h, dest)
                             : s_.mediaValue->MakeType20ValueFromHandle(h, dest);
    if (s != kStatusOk) result = error::kToLingo;
  }
  s_.memory->UnlockHandle(h);
  // The new value owns the handle, also one that a failing maker made all
  // the same: giving the value back frees it. Otherwise the handle stays in
  // the scratch field for the load to free.
  if (result == error::kOk || (result == error::kToLingo && !IsVoid(*dest))) h = nullptr;
  if (result != error::kOk) Discard(dest);
  return result;
}
