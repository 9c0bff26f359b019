// savePropsToDisk: the whole file is put together in memory first, in
// chunks of the host's memory that never move (the header and the value
// in one chain, the symbol table's entries in another), so that a value
// that cannot be stored never touches the file. Only then is the old file
// replaced: the header's first 4 bytes in a write of their own, then each
// chunk in the file's order. persist/FORMAT.md says what a save cut short
// leaves.
#include "persist/save.h"

#include "context/no_throw.h"
#include "host/file2.h"
#include "host/stream.h"
#include "location/file_location.h"
#include "persist/byte_order.h"
#include "persist/chunk_chain.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/value_writer.h"

namespace {

// savePropsToDisk(fileName, value, options)
constexpr int32_t kOptionsPosition = 2;

class Save {
 public:
  explicit Save(const Services& services) : op_(services), s_(services), file_(services.memory) {}
  ErrorCode Run(CallInfo* call) {
    ErrorCode result = NoThrow(error::kMemory, [&] { return Steps(call); });
    const bool flushed = NoThrow(false, [&] { return CloseStream(); });
    // The stream may hold the last bytes until it is finished and closed:
    // a full disk shows only there, and must not pass for success.
    if (result == error::kOk && !flushed) result = error::kWrite;
    NoThrowVoid([&] { Finish(result); });
    return result;
  }

 private:
  ErrorCode Steps(CallInfo* call);
  ErrorCode WriteFile();
  // True when the stream took everything: finishing and closing it both
  // succeeded (or there was none).
  bool CloseStream();
  // The end of every path, once the stream is closed.
  void Finish(ErrorCode result);
  ErrorCode Write(const void* bytes, uint32_t count, ErrorCode failure) {
    uint32_t written = 0;
    return stream_->Write(bytes, count, &written) == kStatusOk ? error::kOk : failure;
  }

  Operation op_;
  const Services& s_;
  ChunkChain file_;  // the header and the value record; the table is op_.symbols.entries
  HostFile2* file2_ = nullptr;
  HostStream* stream_ = nullptr;
  bool createdNew_ = false;  // this save created the file where there was none
  char name_[kNameBufferSize] = {};
};

ErrorCode Save::Steps(CallInfo* call) {
  // A call without the value has nothing to save; the file stays untouched.
  if (call->argCount < 2 || call->args == nullptr) return error::kFromLingo;

  if (LocateFile(s_, call, kOptionsPosition, &file2_, name_) != error::kOk) {
    return error::kResolvePath;
  }
  // Every refusal of the value comes here, while the old file is whole.
  // The header's room first, then the value is written right after it.
  if (ErrorCode e = file_.Reserve(format::kValueOffset)) return e;
  file_.Advance(format::kValueOffset);
  if (ErrorCode e = WriteValue(op_, &call->args[1], file_)) return e;
  FinishEntries(op_.symbols);
  const uint32_t tablePosition = file_.size();
  if (uint64_t{tablePosition} + op_.symbols.entries.size() > UINT32_MAX) return error::kFromLingo;
  uint8_t* header = file_.First();  // the first chunk holds the header whole
  StoreBe16(header + format::kVersionOffset, format::kVersion);
  StoreBe16(header + format::kHeaderSizeOffset, format::kHeaderSizeField);
  StoreBe32(header + format::kTablePositionOffset, tablePosition);
  StoreBe32(header + format::kSymbolCountOffset, op_.symbols.count);
  return WriteFile();
}

ErrorCode Save::WriteFile() {
  HostStatus noted = file2_->Prepare();
  const bool existed = file2_->Exists() != 0;
  if (existed && noted == kStatusOk) noted = file2_->DeleteFile();
  if (noted != kStatusOk) return error::kDeleteFile;
  createdNew_ = !existed;
  if (file2_->CreateFile() != kStatusOk) {
    // A host may make the file and still answer failure. Where the name
    // held nothing before, a file there now is this save's own, and goes
    // with the failed save (Finish); anything else is left alone.
    if (!createdNew_ || file2_->Exists() == 0) createdNew_ = false;
    return error::kCreateFile;
  }

  file2_->GetStream(kFileStreamMode, &stream_);  // status not looked at
  if (stream_ == nullptr) return error::kCreateStream;
  if (stream_->Open(kStreamWrite, kStreamOpenFlags) != kStatusOk) return error::kOpenStream;
  // The version and header size on their own, then the rest in the
  // file's order, a write for each chunk: the first chunk's other bytes
  // (the table's position and count, the value's first bytes), the
  // value's other chunks, then the table's.
  if (ErrorCode e = Write(file_.First(), format::kTablePositionOffset, error::kWriteHeader)) {
    return e;
  }
  bool first = true;
  const auto piece = [&](const uint8_t* bytes, uint32_t count) {
    if (first) {
      first = false;
      bytes += format::kTablePositionOffset;
      count -= format::kTablePositionOffset;
    }
    return Write(bytes, count, error::kWrite);
  };
  if (ErrorCode e = file_.EachPiece(piece)) return e;
  return op_.symbols.entries.EachPiece(piece);
}

bool Save::CloseStream() {
  if (stream_ == nullptr) return true;
  bool flushed = stream_->FinishWriting() == kStatusOk;
  flushed = stream_->Close() == kStatusOk && flushed;
  stream_->Release();
  stream_ = nullptr;
  return flushed;
}

void Save::Finish(ErrorCode result) {
  op_.FreeState();
  file_.Free();
  if (file2_ == nullptr) return;
  // A failed save of a new name leaves no file of its own behind, not even
  // an empty one. A file it replaced is gone already; what was written of
  // its successor stays, and loads as damaged.
  if (result != error::kOk && createdNew_) file2_->DeleteFile();  // status not looked at
  file2_->Release();
}

}  // namespace

ErrorCode SaveOperation(const Services& services, CallInfo* call) {
  Save save(services);
  return save.Run(call);
}
