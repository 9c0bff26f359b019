// loadPropsFromDisk: check the header, read the symbol table in a few reads
// and intern its names, read the value's bytes in one read, then build the
// value from memory into the call's result. A damaged file answers the
// code of the step where it fails, in this order; persist/FORMAT.md lists
// the refusals of its own that the load adds.
#include "persist/load.h"

#include <cstring>

#include "context/no_throw.h"
#include "host/file2.h"
#include "host/stream.h"
#include "location/file_location.h"
#include "persist/byte_order.h"
#include "persist/host_buffer.h"
#include "persist/operation.h"
#include "persist/saved_value_format.h"
#include "persist/text_conversion.h"
#include "persist/value_reader.h"

namespace {

// loadPropsFromDisk(fileName, options)
constexpr int32_t kOptionsPosition = 1;

class Load {
 public:
  explicit Load(const Services& services)
      : op_(services), s_(services), value_(services.memory), table_(services.memory) {}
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
  // Whether the file holds the byte before end.
  bool Reaches(uint64_t end);
  bool FindEnd(uint32_t beyond, /*out*/ uint32_t* end);
  ErrorCode ValueWithTable(CallInfo* call, uint32_t tablePosition);
  ErrorCode ValueWithoutTable(CallInfo* call, uint32_t tablePosition);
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
  file2_->GetStream(kFileStreamMode, &stream_);  // status not looked at
  if (stream_ == nullptr) return error::kCreateStream;
  if (stream_->Open(kStreamRead, kStreamOpenFlags) != kStatusOk) return error::kOpenStream;

  uint8_t header[format::kValueOffset];
  if (ErrorCode e = Read(header, format::kTablePositionOffset)) return e;
  if (LoadBe16(header + format::kVersionOffset) != format::kVersion) return error::kFileVersion;
  if (LoadBe16(header + format::kHeaderSizeOffset) != format::kHeaderSizeField) {
    return error::kHeaderSize;
  }
  if (ErrorCode e = Read(header + format::kTablePositionOffset,
                         format::kValueOffset - format::kTablePositionOffset)) {
    return e;
  }
  const uint32_t tablePosition = LoadBe32(header + format::kTablePositionOffset);
  const uint32_t count = LoadBe32(header + format::kSymbolCountOffset);
  op_.symbols.count = count;
  if (ErrorCode e = count > 0 ? ValueWithTable(call, tablePosition)
                              : ValueWithoutTable(call, tablePosition)) {
    return e;
  }
  valueHeld_ = true;
  return error::kOk;
}

// The table is sought first and its names interned before the value is
// read, as the value's symbols refer to them by index. Once the table's
// position is found in the file, whatever the file cannot hold is a read
// failure.
ErrorCode Load::ValueWithTable(CallInfo* call, uint32_t tablePosition) {
  if (stream_->SetPosition(tablePosition) != kStatusOk) return error::kPositionStream;
  // The value lies between the header and the table, and every index is
  // 16 bits wide: anything else is a damaged file.
  if (tablePosition < format::kSmallestTablePosition) return error::kRead;
  const uint32_t count = op_.symbols.count;
  if (count > format::kMaxSymbols) return error::kRead;
  // No handle is ever larger than the file: before asking for memory whose
  // size the file names, make sure the file holds the smallest table of
  // that many entries.
  if (!Reaches(uint64_t{tablePosition} + uint64_t{count} * format::kSmallestNameEntry)) {
    return error::kRead;
  }
  if (stream_->SetPosition(tablePosition) != kStatusOk) return error::kPositionStream;
  if (ErrorCode e = ReadTable()) return e;
  // The value ends where the table begins, which the file holds.
  if (stream_->SetPosition(format::kValueOffset) != kStatusOk) return error::kPositionStream;
  if (ErrorCode e = ReadMore(value_, tablePosition - format::kValueOffset)) return e;
  ValueReader reader(op_, value_.data(), value_.data() + value_.size());
  return reader.Read(&call->result, ValueReader::Ending::kAtTheEnd);
}

// Without symbols the table's position is only the file's claimed end:
// the value is read first, and a value read whole from a file that ends
// before that position still fails when the stream is set there.
ErrorCode Load::ValueWithoutTable(CallInfo* call, uint32_t tablePosition) {
  if (tablePosition < format::kSmallestTablePosition) return error::kRead;
  uint32_t valueEnd = tablePosition;
  const bool whole = Reaches(tablePosition);
  // A damaged file: read the value from what the file holds. No handle
  // larger than the file is asked for, so its end is found first.
  if (!whole && !FindEnd(tablePosition, &valueEnd)) return error::kRead;
  if (stream_->SetPosition(format::kValueOffset) != kStatusOk) return error::kPositionStream;
  if (ErrorCode e = ReadMore(value_, valueEnd - format::kValueOffset)) return e;
  ValueReader reader(op_, value_.data(), value_.data() + value_.size());
  if (whole) return reader.Read(&call->result, ValueReader::Ending::kAtTheEnd);
  if (ErrorCode e = reader.Read(&call->result, ValueReader::Ending::kAnywhere)) return e;
  // The stream cannot be set to the table's position, past the file's end.
  valueHeld_ = true;
  return error::kPositionStream;
}

ErrorCode Load::ReadMore(HostBuffer& buffer, uint32_t count) {
  if (ErrorCode e = buffer.Reserve(count)) return e == error::kMemory ? e : error::kRead;
  if (ErrorCode e = Read(buffer.End(), count)) return e;
  buffer.Advance(count);
  return error::kOk;
}

// One read of the byte before end, where a file that reaches end must
// still have one.
bool Load::Reaches(uint64_t end) {
  if (end > UINT32_MAX) return false;
  if (stream_->SetPosition(static_cast<uint32_t>(end - 1)) != kStatusOk) return false;
  uint8_t last;
  return Read(&last, 1) == error::kOk;
}

// The end of a file shorter than beyond: the stream takes every position
// up to its end and none after it. The header was read, so the end lies
// at kValueOffset or later. False when a byte can still be read at the
// last position taken: a host whose positions end elsewhere leaves the
// file's end unknown.
bool Load::FindEnd(uint32_t beyond, uint32_t* end) {
  uint32_t taken = format::kValueOffset;
  uint32_t refused = beyond;
  while (refused - taken > 1) {
    const uint32_t middle = taken + (refused - taken) / 2;
    if (stream_->SetPosition(middle) == kStatusOk) {
      taken = middle;
    } else {
      refused = middle;
    }
  }
  if (stream_->SetPosition(taken) != kStatusOk) return false;
  uint8_t past;
  if (stream_->Read(&past, 1, nullptr) == kStatusOk) return false;
  *end = taken;
  return true;
}

// The table's entries are read in as few reads as the file allows: each
// read asks for exactly the bytes that the remaining entries must at least
// hold, so that no read reaches past the end of a valid file. Each name is
// interned as soon as it is whole, and the bytes of an entry cut by the
// end of a read move to the front before the next: the buffer stays about
// as large as the first read instead of growing to the whole table.
// The stream stands at the table.
ErrorCode Load::ReadTable() {
  SymbolTable& symbols = op_.symbols;
  symbols.table = s_.memory->NewHandle(symbols.count * static_cast<uint32_t>(sizeof(HostSymbol)));
  if (symbols.table == nullptr) return error::kMemory;

  const uint32_t count = symbols.count;
  uint32_t parsed = 0;  // bytes of table_ that hold whole entries, interned
  uint32_t entry = 0;
  while (entry < count) {
    // Every entry that the bytes read hold whole.
    const uint8_t* bytes = table_.data();
    const uint32_t held = table_.size();
    uint32_t length = 0;
    for (; entry < count && held - parsed >= format::kNameLengthSize; ++entry) {
      length = LoadBe16(bytes + parsed);
      // The name and its zero byte must fit the name buffer.
      if (length == 0 || length > format::kMaxStoredNameLength) return error::kRead;
      if (held - parsed - format::kNameLengthSize < length) break;
      char* name = reinterpret_cast<char*>(table_.data()) + parsed + format::kNameLengthSize;
      // A saved name ends with its zero byte; only a damaged one needs the
      // search for one elsewhere.
      if (name[length - 1] != '\0' && std::memchr(name, 0, length) == nullptr) {
        return error::kRead;
      }
      ConvertShortText(name, length, kMacToWindows);
      HostSymbol symbol = 0;
      // A name the host cannot make a symbol of would load as some other
      // symbol.
      if (s_.value->InternSymbol(name, &symbol) != kStatusOk) return error::kToLingo;
      // The block may have moved since the last entry.
      static_cast<HostSymbol*>(*symbols.table)[entry] = symbol;
      parsed += format::kNameLengthSize + length;
    }
    if (entry == count) break;
    // The bytes the remaining entries must at least hold, with the length
    // of the first when it has been read.
    const uint32_t unparsed = held - parsed;
    uint64_t needed = uint64_t{count - entry} * format::kSmallestNameEntry;
    if (unparsed >= format::kNameLengthSize) {
      needed += format::kNameLengthSize + length - format::kSmallestNameEntry;
    }
    table_.DropFront(parsed);
    parsed = 0;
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
