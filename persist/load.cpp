// loadPropsFromDisk: check the header, make sure the file reaches as far as
// it claims, read the value's bytes in one read and the symbol table in a
// few, intern the table's names, then build the value from memory into the
// call's result.
#include "persist/load.h"

#include <cstring>

#include "location/file_location.h"
#include "persist/byte_order.h"
#include "persist/host_buffer.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/text_conversion.h"
#include "persist/value_reader.h"
#include "scripting/no_throw.h"

namespace {

// loadPropsFromDisk(fileName, options)
constexpr int32_t kOptionsPosition = 1;

class Load {
 public:
  explicit Load(const Services& services)
      : op_(services),
        s_(services),
        value_(services.memory, HostBuffer::Growth::kExact),
        table_(services.memory, HostBuffer::Growth::kExact) {}
  ErrorCode Run(CallInfo* call) {
    const ErrorCode result = NoThrow(error::kMemory, [&] { return Steps(call); });
    NoThrowVoid([&] {
      if (result != error::kOk) DropValue(call);
      Finish();
    });
    return result;
  }

 private:
  ErrorCode Steps(CallInfo* call);
  // The clean-up of every path, in this order.
  void Finish();
  ErrorCode Read(void* buffer, uint32_t count) {
    return stream_->Read(buffer, count, nullptr) == kStatusOk ? error::kOk : error::kRead;
  }
  // Reads count more bytes from the stream onto the end of buffer.
  ErrorCode ReadMore(HostBuffer& buffer, uint32_t count);
  ErrorCode ReachesAtLeast(uint64_t end);
  ErrorCode ReadTable();
  ErrorCode InternNames();
  // Gives back a value that was read in full when a later step fails: only
  // the code reaches the script.
  void DropValue(CallInfo* call);

  Operation op_;
  const Services& s_;
  HostBuffer value_;  // the value record's bytes
  HostBuffer table_;  // the symbol table's bytes
  HostFile2* file2_ = nullptr;
  HostStream* stream_ = nullptr;
  char name_[kNameBufferSize] = {};
  bool valueHeld_ = false;
};

ErrorCode Load::Steps(CallInfo* call) {
  if (LocateFile(s_, call, kOptionsPosition, &file2_, name_) != error::kOk) {
    return error::kResolvePath;
  }
  if (file2_->Exists() == 0) return error::kFileNotFound;
  file2_->GetStream(0, &stream_);  // status not looked at
  if (stream_ == nullptr) return error::kCreateStream;
  if (stream_->Open(0, 1) != kStatusOk) return error::kOpenStream;

  uint8_t header[format::kValueOffset];
  if (ErrorCode e = Read(header, format::kTablePositionOffset)) return e;
  if (load_be16(header + format::kVersionOffset) != format::kVersion) return error::kFileVersion;
  if (load_be16(header + format::kHeaderSizeOffset) != format::kHeaderSizeField) {
    return error::kHeaderSize;
  }
  if (ErrorCode e = Read(header + format::kTablePositionOffset,
                         format::kValueOffset - format::kTablePositionOffset)) {
    return e;
  }
  const uint32_t tablePosition = load_be32(header + format::kTablePositionOffset);
  const uint32_t count = load_be32(header + format::kSymbolCountOffset);

  // The value lies between the header and the table, and every index is
  // 16 bits wide: anything else is a damaged file.
  if (tablePosition < format::kSmallestTablePosition) return error::kRead;
  if (count > format::kMaxSymbols) return error::kRead;

  // No handle is ever larger than the file: before asking for memory whose
  // size the file names, make sure the file reaches the end of the value
  // and of the smallest table of that many entries.
  if (ErrorCode e =
          ReachesAtLeast(uint64_t{tablePosition} + uint64_t{count} * format::kSmallestNameEntry)) {
    return e;
  }
  if (stream_->SetPosition(format::kValueOffset) != kStatusOk) return error::kPositionStream;
  if (ErrorCode e = ReadMore(value_, tablePosition - format::kValueOffset)) return e;

  // The value's symbols refer to the table by index: the names come first.
  op_.symbols.count = count;
  if (count > 0) {
    if (ErrorCode e = ReadTable()) return e;
  }
  ValueReader reader(op_, value_.data(), value_.data() + value_.size());
  if (ErrorCode e = reader.Read(&call->result)) return e;
  valueHeld_ = true;
  return error::kOk;
}

ErrorCode Load::ReadMore(HostBuffer& buffer, uint32_t count) {
  if (ErrorCode e = buffer.Reserve(count)) return e == error::kMemory ? e : error::kRead;
  if (ErrorCode e = Read(buffer.End(), count)) return e;
  buffer.Advance(count);
  return error::kOk;
}

// One read of the byte before end, where a file that claims to reach end
// must still have one.
ErrorCode Load::ReachesAtLeast(uint64_t end) {
  if (end > UINT32_MAX) return error::kRead;
  if (stream_->SetPosition(static_cast<uint32_t>(end - 1)) != kStatusOk) {
    return error::kPositionStream;
  }
  uint8_t last;
  return Read(&last, 1);
}

// The table's entries are read in as few reads as the file allows: each
// read asks for exactly the bytes that the remaining entries must at least
// hold, so that no read reaches past the end of a valid file.
// The stream stands at the table: the value ended there.
ErrorCode Load::ReadTable() {
  SymbolTable& symbols = op_.symbols;
  symbols.table = s_.memory->NewHandle(symbols.count * static_cast<uint32_t>(sizeof(HostSymbol)));
  if (symbols.table == nullptr) return error::kMemory;

  uint32_t parsed = 0;  // bytes of table_ that hold whole entries
  uint32_t entry = 0;
  while (entry < symbols.count) {
    const uint32_t remaining = symbols.count - entry;
    const uint32_t unparsed = table_.size() - parsed;
    uint64_t needed = uint64_t{remaining} * format::kSmallestNameEntry;
    if (unparsed >= format::kNameLengthSize) {
      const uint16_t length = load_be16(table_.data() + parsed);
      // The name and its zero byte must fit the name buffer.
      if (length == 0 || length > format::kMaxStoredNameLength) return error::kRead;
      needed += format::kNameLengthSize + length - format::kSmallestNameEntry;
      if (unparsed >= format::kNameLengthSize + length) {
        char* name = reinterpret_cast<char*>(table_.data() + parsed + format::kNameLengthSize);
        if (std::memchr(name, 0, length) == nullptr) return error::kRead;
        ConvertShortText(name, length, kMacToWindows);
        HostSymbol symbol = 0;
        // A name the host cannot make a symbol of would load as some other
        // symbol.
        if (s_.value->InternSymbol(name, &symbol) != kStatusOk) return error::kToLingo;
        // The block may have moved since the last entry.
        static_cast<HostSymbol*>(*symbols.table)[entry] = symbol;
        parsed += format::kNameLengthSize + length;
        ++entry;
        continue;
      }
    }
    if (ErrorCode e = ReadMore(table_, static_cast<uint32_t>(needed - unparsed))) return e;
  }
  return error::kOk;
}

void Load::DropValue(CallInfo* call) {
  if (!valueHeld_) return;
  s_.value->ReleaseValue(&call->result);
  call->result = kVoidValue;
  valueHeld_ = false;
}

void Load::Finish() {
  op_.FreeState();
  value_.Free();
  table_.Free();
  if (stream_ != nullptr) {
    stream_->Close();
    stream_->Release();
  }
  if (file2_ != nullptr) file2_->Release();
}

}  // namespace

ErrorCode LoadOperation(const Services& services, CallInfo* call) {
  Load load(services);
  return load.Run(call);
}
