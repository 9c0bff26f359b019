// savePropsToDisk: replace the file, write the header with room for the
// table's position and size, the value, the symbol table, then go back and
// fill in the two fields.
#include "persist/save.h"

#include <cstring>

#include "location/file_location.h"
#include "persist/byte_order.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/text_conversion.h"
#include "persist/value_writer.h"

namespace {

// savePropsToDisk(fileName, value, options)
constexpr int32_t kOptionsPosition = 2;

class Save {
 public:
  explicit Save(const Services& services) : op_(services), s_(services) {}
  ErrorCode Run(CallInfo* call) {
    const ErrorCode result = Steps(call);
    Finish();
    return result;
  }

 private:
  ErrorCode Steps(CallInfo* call);
  // The end of every path, in this order.
  void Finish();
  ErrorCode Write(const void* bytes, uint32_t count, ErrorCode failure) {
    uint32_t written = 0;
    return stream_->Write(bytes, count, &written) == kStatusOk ? error::kOk : failure;
  }
  ErrorCode Write32(uint32_t v) {
    uint8_t b[4];
    store_be32(b, v);
    return Write(b, sizeof(b), error::kWrite);
  }
  ErrorCode WriteNames();

  Operation op_;
  const Services& s_;
  HostFile2* file2_ = nullptr;
  HostStream* stream_ = nullptr;
  char name_[kNameBufferSize] = {};
};

ErrorCode Save::Steps(CallInfo* call) {
  const SymbolTable& symbols = op_.symbols;

  // A call without the value has nothing to save; the file stays untouched.
  if (call->argCount < 2 || call->args == nullptr) return error::kFromLingo;

  if (LocateFile(s_, call, kOptionsPosition, &file2_, name_) != error::kOk)
    return error::kResolvePath;

  HostStatus noted = file2_->Prepare();
  if (file2_->Exists() != 0 && noted == kStatusOk) noted = file2_->DeleteFile();
  if (noted != kStatusOk) return error::kDeleteFile;
  if (file2_->CreateFile() != kStatusOk) return error::kCreateFile;

  file2_->GetStream(0, &stream_);
  if (stream_ == nullptr) return error::kCreateStream;
  if (stream_->Open(2, 1) != kStatusOk) return error::kOpenStream;

  uint8_t header[4];
  store_be16(header + format::kVersionOffset, format::kVersion);
  store_be16(header + format::kHeaderSizeOffset, format::kHeaderSizeField);
  if (ErrorCode e = Write(header, sizeof(header), error::kWriteHeader)) return e;
  uint32_t patchPosition = 0;
  if (stream_->GetPosition(&patchPosition) != kStatusOk) return error::kPositionStream;
  // Placeholders for the table's position and size, written back below.
  if (ErrorCode e = Write32(symbols.count)) return e;
  if (ErrorCode e = Write32(symbols.count)) return e;

  if (ErrorCode e = WriteValue(op_, &call->args[1], stream_)) return e;

  uint32_t tablePosition = 0;
  if (stream_->GetPosition(&tablePosition) != kStatusOk) return error::kGetStreamPosition;
  if (stream_->SetPosition(patchPosition) != kStatusOk) return error::kPositionStream;
  if (ErrorCode e = Write32(tablePosition)) return e;
  if (ErrorCode e = Write32(symbols.count)) return e;
  if (stream_->SetPosition(tablePosition) != kStatusOk) return error::kPositionStream;
  return WriteNames();
}

ErrorCode Save::WriteNames() {
  HostHandle table = op_.symbols.table;
  if (table == nullptr) return error::kOk;
  const auto* block = static_cast<const HostSymbol*>(s_.memory->LockHandle(table));
  if (block == nullptr) return error::kMemory;  // not locked: nothing to give back
  ErrorCode result = error::kOk;
  for (uint32_t i = 0; i < op_.symbols.count && result == error::kOk; ++i) {
    name_[0] = '\0';  // nothing of the file name may reach the table
    s_.value->SymbolToText(block[i], name_, format::kSymbolTextBufferSize);
    const size_t length = strnlen(name_, format::kMaxSymbolNameLength);
    name_[length] = '\0';
    uint8_t field[2];
    store_be16(field, static_cast<uint16_t>(length + 1));
    result = Write(field, sizeof(field), error::kWrite);
    if (result != error::kOk) break;
    ConvertText(name_, static_cast<uint32_t>(length + 1), kWindowsToMac);
    result = Write(name_, static_cast<uint32_t>(length + 1), error::kWrite);
  }
  s_.memory->UnlockHandle(table);
  return result;
}

void Save::Finish() {
  SymbolTable& symbols = op_.symbols;
  if (symbols.table != nullptr) s_.memory->FreeHandle(symbols.table);
  symbols.table = nullptr;
  symbols.lookup.Clear(s_.memory);
  if (op_.scratch != nullptr) s_.memory->FreeHandle(op_.scratch);
  op_.scratch = nullptr;
  if (file2_ != nullptr) file2_->Release();
  // The host keeps the stream usable after its file2 is gone.
  if (stream_ != nullptr) {
    stream_->FinishWriting();
    stream_->Close();
    stream_->Release();
  }
}

}  // namespace

ErrorCode SaveOperation(const Services& services, CallInfo* call) {
  Save save(services);
  return save.Run(call);
}
