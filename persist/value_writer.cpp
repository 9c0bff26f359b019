// The value writer's two recursive steps, the record of one value and the
// body of a list, and the payload of every other type code.
#include "persist/value_writer.h"

#include <cstring>

#include "persist/byte_order.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/symbol_table.h"
#include "persist/text_conversion.h"

namespace {

class ValueWriter {
 public:
  ValueWriter(Operation& op, ChunkChain& out)
      : op_(op), s_(op.services), value_(s_.value), list_(s_.list), out_(out) {}

  // depth: how many lists enclose the value.
  ErrorCode Value(const HostValue* value, uint32_t depth);

 private:
  // The integers and symbols, most of a value's records, are written
  // where the list's loop meets them, without a call; every other record
  // takes Composite, the one step of the recursion beside List.
  ErrorCode Record(const HostValue* value, ValueType code, uint32_t depth);
  ErrorCode SymbolRecord(const HostValue* value);
  // A property's key: a symbol most often, looked for first.
  ErrorCode KeyRecord(const HostValue* value, ValueType code, uint32_t depth) {
    return code == format::kSymbol ? SymbolRecord(value) : Record(value, code, depth);
  }
  [[gnu::noinline]] ErrorCode Composite(const HostValue* value, ValueType code, uint32_t depth);
  // The record of a list or property list: its code, its count, then
  // its entries.
  ErrorCode List(const HostValue* list, ValueType code, uint32_t level);
  // A list's n entries, each with its key before it in a property list.
  template <bool kProperties>
  ErrorCode Entries(const HostValue* list, int32_t n, uint32_t level);
  // Everything but the lists and integers; kept out of the recursive frames so that
  // deep nesting costs little stack.
  [[gnu::noinline]] ErrorCode Payload(ValueType code, const HostValue* value);
  [[gnu::noinline]] ErrorCode Text(const HostValue* value);
  ErrorCode HandleBytes(ValueType code, const HostValue* value);
  ErrorCode Symbol(HostSymbol symbol);

  // Each Put takes its room first and stores through the place it got:
  // nothing of the chain is read again after the stores.
  ErrorCode Put16(uint16_t v) {
    uint8_t* const at = out_.Take(sizeof(v));
    if (at == nullptr) return out_.Failure();
    StoreBe16(at, v);
    return error::kOk;
  }
  ErrorCode Put32(uint32_t v) {
    uint8_t* const at = out_.Take(sizeof(v));
    if (at == nullptr) return out_.Failure();
    StoreBe32(at, v);
    return error::kOk;
  }
  // Words of a point, a rect or a type-11 record, each big-endian: as
  // many as the kind's record holds.
  template <class Word>
  ErrorCode PutWords(const format::RecordKind& kind, const Word* words) {
    uint8_t* const at = out_.Take(kind.fixedSize);
    if (at == nullptr) return out_.Failure();
    for (uint32_t i = 0; i < kind.words; ++i) {
      StoreBe32(at + format::kWordSize * i, static_cast<uint32_t>(words[i]));
    }
    return error::kOk;
  }
  ErrorCode PutDouble(double number) {
    uint8_t* const at = out_.Take(format::kDoubleSize);
    if (at == nullptr) return out_.Failure();
    StoreDouble(at, number);
    return error::kOk;
  }
  // A list's entry or property: given back also when the host's status
  // says it failed but a value was stored all the same.
  void Release(HostValue* v) {
    if (!IsVoid(*v)) value_->ReleaseValue(v);
  }

  Operation& op_;
  const Services& s_;
  // The services of every value, held here: one load fewer per call.
  HostValueInterface* const value_;
  HostListInterface* const list_;
  ChunkChain& out_;
};

[[gnu::always_inline]] inline ErrorCode ValueWriter::Record(const HostValue* value, ValueType code,
                                                            uint32_t depth) {
  // An integer, the commonest record, in one piece: its payload is the
  // value's own payload word.
  if (code == format::kInteger) {
    constexpr uint32_t kRecord = format::kTypeCodeSize + format::kFixedSize<format::kInteger>;
    const uint32_t number = value->payload;  // read before the stores, which may alias it
    uint8_t* const at = out_.Take(kRecord);
    if (at == nullptr) return out_.Failure();
    StoreBe32(at, code);
    StoreBe32(at + format::kTypeCodeSize, number);
    return error::kOk;
  }
  if (code == format::kSymbol) return SymbolRecord(value);
  // A text goes straight to its step, without the general one's.
  if (code == format::kString) return Text(value);
  // A float, in one piece as the integer.
  if (code == format::kFloat) {
    constexpr uint32_t kRecord = format::kTypeCodeSize + format::kDoubleSize;
    double number = 0;
    value_->ValueToFloat(value, &number);  // status not looked at
    uint8_t* const at = out_.Take(kRecord);
    if (at == nullptr) return out_.Failure();
    StoreBe32(at, code);
    StoreDouble(at + format::kTypeCodeSize, number);
    return error::kOk;
  }
  return Composite(value, code, depth);
}

// A symbol, the commonest record after the integer (every property's
// key): its code and index in one piece, the index found without the
// general payload step.
[[gnu::always_inline]] inline ErrorCode ValueWriter::SymbolRecord(const HostValue* value) {
  constexpr uint32_t kRecord = format::kTypeCodeSize + format::kFixedSize<format::kSymbol>;
  const HostSymbol symbol = value->payload;
  uint8_t* const at = out_.Take(kRecord);
  if (at == nullptr) return out_.Failure();
  int32_t found = op_.symbols.lookup.Find(symbol);
  if (found < 0) {
    found = AddSymbol(op_, symbol);
    if (found < 0) return ErrorCode(-found);
  }
  StoreBe32(at, format::kSymbol);
  StoreBe16(at + format::kTypeCodeSize, static_cast<uint16_t>(found));
  return error::kOk;
}

[[gnu::always_inline]] inline ErrorCode ValueWriter::Value(const HostValue* value, uint32_t depth) {
  ValueType code = kTypeVoid;
  value_->GetValueType(value, &code);  // status not looked at
  return Record(value, code, depth);
}

ErrorCode ValueWriter::Composite(const HostValue* value, ValueType code, uint32_t depth) {
  if (code == format::kList || code == format::kPropList) return List(value, code, depth + 1);
  if (ErrorCode e = Put32(code)) return e;
  return Payload(code, value);
}

ErrorCode ValueWriter::List(const HostValue* list, ValueType code, uint32_t level) {
  const bool properties = code == format::kPropList;
  // The code and the count in one piece where the last chunk has room for
  // both. Where it has not, apart, as before: a chunk may end between
  // them, and where the chunks end is part of what the save writes.
  static_assert(format::kFixedSize<format::kList> == sizeof(uint16_t));
  constexpr uint32_t kHead = format::kTypeCodeSize + sizeof(uint16_t);
  uint8_t* const head = out_.Room() >= kHead ? out_.Take(kHead) : nullptr;
  if (head == nullptr) {
    if (ErrorCode e = Put32(code)) return e;
  }
  if (level > format::kMaxNesting) return error::kFromLingo;
  const int32_t n = list_->CountEntries(list);
  // The count is 16 bits wide: refuse rather than store a count that
  // differs from the entries that follow.
  if (n < 0 || static_cast<uint32_t>(n) > format::kMaxEntries) return error::kFromLingo;
  if (head != nullptr) {
    StoreBe32(head, code);
    StoreBe16(head + format::kTypeCodeSize, static_cast<uint16_t>(n));
  } else if (ErrorCode e = Put16(static_cast<uint16_t>(n))) {
    return e;
  }
  if (level == 1 && properties && n > 0) {
    // The top property list's keys are most often as many distinct
    // symbols: so is the lookup, from the first of them on.
    op_.symbols.lookup.ReserveFor(static_cast<uint32_t>(n));
  }

  return properties ? Entries<true>(list, n, level) : Entries<false>(list, n, level);
}

template <bool kProperties>
[[gnu::always_inline]] inline ErrorCode ValueWriter::Entries(const HostValue* list, int32_t n,
                                                             uint32_t level) {
  for (int32_t i = 1; i <= n; ++i) {
    HostValue item = kVoidValue;
    if constexpr (kProperties) {
      if (list_->GetPropertyName(list, i, &item) != kStatusOk) {
        Release(&item);
        return error::kListAccess;
      }
      ValueType code = kTypeVoid;
      value_->GetValueType(&item, &code);  // status not looked at
      const ErrorCode e = KeyRecord(&item, code, level);
      Release(&item);
      if (e) return e;
      item = kVoidValue;
    }
    if (list_->GetEntry(list, i, &item) != kStatusOk) {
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
  static_assert(format::kFixedSize<format::kSymbol> == sizeof(uint16_t));
  return Put16(index);
}

ErrorCode ValueWriter::Payload(ValueType code, const HostValue* value) {
  const format::RecordKind kind = format::KindOf(code);
  switch (kind.payload) {
    case format::Payload::kNone:
      return error::kOk;
    case format::Payload::kSymbolIndex:
      return Symbol(value->payload);
    case format::Payload::kHandleBytes:
      return HandleBytes(code, value);
    case format::Payload::kDouble: {
      double number = 0;
      if (code == format::kFloat) {
        s_.value->ValueToFloat(value, &number);  // status not looked at
        return PutDouble(number);
      }
      // Unlike the other getters, a failure here is a write error.
      if (s_.doubleValue->GetType19Value(value, &number) != kStatusOk) return error::kWrite;
      return PutDouble(number);
    }
    case format::Payload::kWords: {
      if (code == format::kPoint) {
        HostPoint point = {};
        static_assert(std::size(point.v) == format::KindOf(format::kPoint).words);
        s_.value->ValueToPoint(value, &point);  // status not looked at
        return PutWords(kind, point.v);
      }
      if (code == format::kRect) {
        HostRect rect = {};
        static_assert(std::size(rect.v) == format::KindOf(format::kRect).words);
        s_.value->ValueToRect(value, &rect);  // status not looked at
        return PutWords(kind, rect.v);
      }
      HostWordPair pair = {};
      static_assert(std::size(pair.w) == format::KindOf(format::kPair11).words);
      if (s_.miscValue->GetType11Record(value, &pair) != kStatusOk) return error::kFromLingo;
      return PutWords(kind, pair.w);
    }
    case format::Payload::kInt16: {
      int16_t number = 0;
      HostStatus s = code == format::kShort12   ? s_.miscValue->GetType12Value(value, &number)
                     : code == format::kShort16 ? s_.miscValue->GetType16Value(value, &number)
                                                : s_.miscValue->GetType17Value(value, &number);
      if (s != kStatusOk) return error::kFromLingo;
      return Put16(static_cast<uint16_t>(number));
    }
    case format::Payload::kHostBytes4: {
      HostQuad quad = {};
      static_assert(sizeof(quad.bytes) == format::kHostBytesSize);
      if (s_.longValue->GetType18Value(value, &quad) != kStatusOk) return error::kFromLingo;
      return out_.Append(quad.bytes, sizeof(quad.bytes));  // in the host's own order
    }
    case format::Payload::kUnstorable:
      // 4, 13, 14, 15 and every code above 20: the record keeps its code
      // and names #unknown.
      return Symbol(s_.symUnknown);
    default:  // integers, symbols, texts and lists, written before it
      return error::kFromLingo;
  }
}

// The record of a text: its code and length (the zero byte counted) in
// one step, then the text converted to Mac Roman where it lands in the
// chunks: the host's text stays as it is.
ErrorCode ValueWriter::Text(const HostValue* value) {
  const char* text = nullptr;
  s_.value->GetStringPointer(value, &text);       // status not looked at
  if (text == nullptr) return error::kFromLingo;  // nothing to write, nothing pinned

  ErrorCode result = error::kOk;
  const size_t length = std::strlen(text) + 1;  // the zero byte is stored too
  static_assert(format::kFixedSize<format::kString> == format::kLengthSize);
  constexpr uint32_t kHead = format::kTypeCodeSize + format::kLengthSize;
  if (length <= ChunkChain::kLargestPiece - kHead && out_.Room() >= kHead + length) {
    // A text that the last chunk holds whole, with its code and length,
    // in one piece: the chunks end where they would end piece by piece.
    uint8_t* const at = out_.Take(kHead + static_cast<uint32_t>(length));
    StoreBe32(at, format::kString);
    StoreBe32(at + format::kTypeCodeSize, static_cast<uint32_t>(length));
    CopyConvertedText(reinterpret_cast<char*>(at + kHead), text, static_cast<uint32_t>(length),
                      kWindowsToMac);
  } else if (length > UINT32_MAX - format::kLengthSize) {
    result = error::kFromLingo;
  } else if (uint8_t* const at = out_.Take(kHead); at == nullptr) {
    result = out_.Failure();
  } else {
    StoreBe32(at, format::kString);
    StoreBe32(at + format::kTypeCodeSize, static_cast<uint32_t>(length));
    // A long text runs on over as many chunks as it needs.
    result = out_.Put(static_cast<uint32_t>(length), [&](uint8_t* dest, uint32_t done, uint32_t n) {
      CopyConvertedText(reinterpret_cast<char*>(dest), text + done, n, kWindowsToMac);
    });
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
    s_.mediaValue->GetType20Handle(value, &h);  // status not looked at
  }
  if (h == nullptr) return error::kFromLingo;

  const uint32_t size = s_.memory->HandleSize(h);
  ErrorCode result = Put32(size);
  if (result == error::kOk) {
    const void* bytes = s_.memory->LockHandle(h);
    if (bytes == nullptr && size > 0) {
      result = error::kMemory;  // not locked: nothing to unlock
    } else {
      result = out_.Append(bytes, size);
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

ErrorCode WriteValue(Operation& op, const HostValue* value, ChunkChain& out) {
  ValueWriter writer(op, out);
  return writer.Value(value, 0);
}
