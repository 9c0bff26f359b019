// savePropsToDisk: the whole file is put together in memory first (the
// value, then the symbol table's entries), so that a value that cannot be
// stored never touches the file. Only then is the old file replaced: the
// header with room for the table's position and size, the value, the
// table, and the two fields filled in, each piece in one write.
#include "persist/save.h"

#include "host/file2.h"
#include "host/stream.h"
#include "location/file_location.h"
#include "persist/byte_order.h"
#include "persist/host_buffer.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/value_writer.h"
#include "scripting/no_throw.h"

namespace {

// savePropsToDisk(fileName, value, options)
constexpr int32_t kOptionsPosition = 2;

class Save {
 public:
  explicit Save(const Services& services) : op_(services), s_(services), value_(services.memory) {}
  ErrorCode Run(CallInfo* call) {
    const ErrorCode result = NoThrow(error::kMemory, [&] { return Steps(call); });
    const bool flushed = NoThrow(false, [&] { return Finish(); });
    // The stream may hold the last bytes until it is finished and closed:
    // a full disk shows only there, and must not pass for success.
    if (result == error::kOk && !flushed) return error::kWrite;
    return result;
  }

 private:
  ErrorCode Steps(CallInfo* call);
  ErrorCode WriteFile();
  // The end of every path, in this order. True when the stream took
  // everything: finishing and closing it both succeeded (or there was none).
  bool Finish();
  ErrorCode Write(const void* bytes, uint32_t count, ErrorCode failure) {
    uint32_t written = 0;
    return stream_->Write(bytes, count, &written) == kStatusOk ? error::kOk : failure;
  }

  Operation op_;
  const Services& s_;
  HostBuffer value_;  // the value record
  HostFile2* file2_ = nullptr;
  HostStream* stream_ = nullptr;
  char name_[kNameBufferSize] = {};
};

ErrorCode Save::Steps(CallInfo* call) {
  // A call without the value has nothing to save; the file stays untouched.
  if (call->argCount < 2 || call->args == nullptr) return error::kFromLingo;

  if (LocateFile(s_, call, kOptionsPosition, &file2_, name_) != error::kOk) {
    return error::kResolvePath;
  }
  // Every refusal of the value comes here, while the old file is whole.
  if (ErrorCode e = WriteValue(op_, &call->args[1], value_)) return e;
  const uint64_t fileSize =
      uint64_t{format::kValueOffset} + value_.size() + op_.symbols.entries.size();
  if (fileSize > UINT32_MAX) return error::kFromLingo;
  return WriteFile();
}

ErrorCode Save::WriteFile() {
  HostStatus noted = file2_->Prepare();
  if (file2_->Exists() != 0 && noted == kStatusOk) noted = file2_->DeleteFile();
  if (noted != kStatusOk) return error::kDeleteFile;
  if (file2_->CreateFile() != kStatusOk) return error::kCreateFile;

  file2_->GetStream(kFileStreamMode, &stream_);  // status not looked at
  if (stream_ == nullptr) return error::kCreateStream;
  if (stream_->Open(kStreamWrite, kStreamOpenFlags) != kStatusOk) return error::kOpenStream;

  uint8_t header[format::kValueOffset] = {};
  store_be16(header + format::kVersionOffset, format::kVersion);
  store_be16(header + format::kHeaderSizeOffset, format::kHeaderSizeField);
  if (ErrorCode e = Write(header, format::kTablePositionOffset, error::kWriteHeader)) return e;
  uint32_t patchPosition = 0;
  if (stream_->GetPosition(&patchPosition) != kStatusOk) return error::kPositionStream;
  // Zeros hold the places of the table's position and size until the rest
  // is written: a file cut short on the way never names a table.
  constexpr uint32_t kPlaceholders = format::kValueOffset - format::kTablePositionOffset;
  if (ErrorCode e = Write(header + format::kTablePositionOffset, kPlaceholders, error::kWrite)) {
    return e;
  }
  if (ErrorCode e = Write(value_.data(), value_.size(), error::kWrite)) return e;

  uint32_t tablePosition = 0;
  if (stream_->GetPosition(&tablePosition) != kStatusOk) return error::kGetStreamPosition;
  if (stream_->SetPosition(patchPosition) != kStatusOk) return error::kPositionStream;
  uint8_t fields[kPlaceholders];
  store_be32(fields, tablePosition);
  store_be32(fields + format::kSymbolCountOffset - format::kTablePositionOffset, op_.symbols.count);
  if (ErrorCode e = Write(fields, sizeof(fields), error::kWrite)) return e;
  if (stream_->SetPosition(tablePosition) != kStatusOk) return error::kPositionStream;
  const HostBuffer& entries = op_.symbols.entries;
  if (entries.size() == 0) return error::kOk;
  return Write(entries.data(), entries.size(), error::kWrite);
}

bool Save::Finish() {
  op_.FreeState();
  value_.Free();
  if (file2_ != nullptr) file2_->Release();
  // The host keeps the stream usable after its file2 is gone.
  bool flushed = true;
  if (stream_ != nullptr) {
    flushed = stream_->FinishWriting() == kStatusOk;
    flushed = stream_->Close() == kStatusOk && flushed;
    stream_->Release();
  }
  return flushed;
}

}  // namespace

ErrorCode SaveOperation(const Services& services, CallInfo* call) {
  Save save(services);
  return save.Run(call);
}
