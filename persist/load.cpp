// loadPropsFromDisk: check the header, read the symbol table from the end
// of the file, go back to the value and rebuild it in the call's result.
#include "persist/load.h"

#include <cstring>

#include "location/file_location.h"
#include "persist/byte_order.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/text_conversion.h"
#include "persist/value_reader.h"

namespace {

// loadPropsFromDisk(fileName, options)
constexpr int32_t kOptionsPosition = 1;

class Load {
 public:
  explicit Load(const Services& services) : op_(services), s_(services) {}
  ErrorCode Run(CallInfo* call) {
    const ErrorCode result = Steps(call);
    if (result != error::kOk) DropValue(call);
    Finish();
    return result;
  }

 private:
  ErrorCode Steps(CallInfo* call);
  // The clean-up of every path, in this order.
  void Finish();
  ErrorCode Read(void* buffer, uint32_t count) {
    return stream_->Read(buffer, count, nullptr) == kStatusOk ? error::kOk : error::kRead;
  }
  ErrorCode ReadTable(uint32_t tablePosition, /*out*/ uint32_t* valuePosition,
                      /*out*/ uint32_t* tableEnd);
  ErrorCode ReadValue(CallInfo* call, uint32_t start, uint32_t tablePosition, bool endInFile);
  // Gives back a value that was read in full when a later step fails: only
  // the code reaches the script.
  void DropValue(CallInfo* call);

  Operation op_;
  const Services& s_;
  HostFile2* file2_ = nullptr;
  HostStream* stream_ = nullptr;
  char name_[kNameBufferSize] = {};
  bool valueHeld_ = false;
};

ErrorCode Load::Steps(CallInfo* call) {
  if (LocateFile(s_, call, kOptionsPosition, &file2_, name_) != error::kOk)
    return error::kResolvePath;
  if (file2_->Exists() == 0) return error::kFileNotFound;
  file2_->GetStream(0, &stream_);
  if (stream_ == nullptr) return error::kCreateStream;
  if (stream_->Open(0, 1) != kStatusOk) return error::kOpenStream;

  uint8_t b[4];
  if (ErrorCode e = Read(b, sizeof(b))) return e;
  if (load_be16(b + format::kVersionOffset) != format::kVersion) return error::kFileVersion;
  if (load_be16(b + format::kHeaderSizeOffset) != format::kHeaderSizeField) {
    return error::kHeaderSize;
  }
  op_.symbols.count = 0;
  if (ErrorCode e = Read(b, sizeof(b))) return e;
  const uint32_t tablePosition = load_be32(b);
  if (ErrorCode e = Read(b, sizeof(b))) return e;
  op_.symbols.count = load_be32(b);

  // The value lies between the header and the table, and every index is
  // 16 bits wide: anything else is a damaged file.
  if (tablePosition < format::kSmallestTablePosition) return error::kRead;
  if (op_.symbols.count > format::kMaxSymbols) return error::kRead;

  if (op_.symbols.count == 0) {
    if (ErrorCode e = ReadValue(call, format::kValueOffset, tablePosition, false)) return e;
    if (stream_->SetPosition(tablePosition) != kStatusOk) return error::kPositionStream;
    return error::kOk;
  }

  uint32_t valuePosition = 0;
  uint32_t tableEnd = 0;
  if (ErrorCode e = ReadTable(tablePosition, &valuePosition, &tableEnd)) return e;
  // The table has been read from its position on, so the file reaches it.
  if (ErrorCode e = ReadValue(call, valuePosition, tablePosition, true)) return e;
  if (stream_->SetPosition(tableEnd) != kStatusOk) return error::kPositionStream;
  return error::kOk;
}

ErrorCode Load::ReadTable(uint32_t tablePosition, uint32_t* valuePosition, uint32_t* tableEnd) {
  SymbolTable& symbols = op_.symbols;
  if (stream_->GetPosition(valuePosition) != kStatusOk) return error::kGetStreamPosition;

  // Every entry takes at least 3 bytes. Make sure the file holds that many
  // before asking for the table's memory, by reading the last of them.
  const uint64_t smallestEnd =
      uint64_t{tablePosition} + uint64_t{symbols.count} * format::kSmallestNameEntry;
  if (smallestEnd > UINT32_MAX) return error::kRead;
  uint8_t probe;
  if (stream_->SetPosition(static_cast<uint32_t>(smallestEnd - 1)) != kStatusOk) {
    return error::kPositionStream;
  }
  if (ErrorCode e = Read(&probe, 1)) return e;

  if (stream_->SetPosition(tablePosition) != kStatusOk) return error::kPositionStream;
  symbols.table = s_.memory->NewHandle(symbols.count * sizeof(HostSymbol));
  if (symbols.table == nullptr) return error::kMemory;

  for (uint32_t i = 0; i < symbols.count; ++i) {
    uint8_t b[2];
    if (ErrorCode e = Read(b, sizeof(b))) return e;
    const uint16_t length = load_be16(b);
    // The name and its zero byte must fit the name buffer.
    if (length == 0 || length > sizeof(name_)) return error::kRead;
    if (ErrorCode e = Read(name_, length)) return e;
    if (std::memchr(name_, 0, length) == nullptr) return error::kRead;
    ConvertText(name_, length, kMacToWindows);
    HostSymbol symbol = 0;
    // A name the host cannot make a symbol of would load as some other
    // symbol.
    if (s_.value->InternSymbol(name_, &symbol) != kStatusOk) return error::kToLingo;
    // The block may have moved since the last entry.
    static_cast<HostSymbol*>(*symbols.table)[i] = symbol;
  }
  if (stream_->GetPosition(tableEnd) != kStatusOk) return error::kGetStreamPosition;
  if (stream_->SetPosition(*valuePosition) != kStatusOk) return error::kPositionStream;
  return error::kOk;
}

ErrorCode Load::ReadValue(CallInfo* call, uint32_t start, uint32_t tablePosition, bool endInFile) {
  ValueReader reader(op_, stream_, start, tablePosition, endInFile);
  if (ErrorCode e = reader.Read(&call->result)) return e;
  valueHeld_ = true;
  // The table begins right where the value ends; a gap means the file is
  // not what it claims to be.
  if (reader.position() != tablePosition) return error::kRead;
  return error::kOk;
}

void Load::DropValue(CallInfo* call) {
  if (!valueHeld_) return;
  s_.value->ReleaseValue(&call->result);
  call->result = kVoidValue;
  valueHeld_ = false;
}

void Load::Finish() {
  if (op_.symbols.table != nullptr) s_.memory->FreeHandle(op_.symbols.table);
  op_.symbols.table = nullptr;
  if (op_.scratch != nullptr) s_.memory->FreeHandle(op_.scratch);
  op_.scratch = nullptr;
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
