// The value reader: one value record of a saved-value file back into a
// Lingo value, the records of nested lists read depth first. It reads front
// to back, one stream read for each field or payload, and hands every
// payload to the host's maker for its type code.
//
// A file can come from anywhere, so every length is checked against the
// bytes that the value may still occupy before anything is asked of the
// host, and nesting is bounded as in the writer.
#pragma once

#include <cstdint>

#include "host/stream.h"
#include "host/value.h"
#include "scripting/error_code.h"
#include "scripting/services.h"

struct Operation;

class ValueReader {
 public:
  // The value starts at start, where the stream stands, and must end at
  // end, where the symbol table begins. endInFile says whether the file is
  // known to reach end; when it is not, the reader makes sure of it once,
  // before the first payload of stored length, by reading the value's last
  // byte and coming back.
  ValueReader(Operation& op, HostStream* stream, uint32_t start, uint32_t end, bool endInFile);

  // Reads one record into dest. Returns 0, or the first failure: 5004 a
  // read (also a damaged record: a length beyond the value's end, a text
  // without its zero byte, a symbol index outside the table, nesting deeper
  // than the format allows), 5001 an entry the list refuses, 5003 a maker of
  // codes 5, 11, 12, 16 to 20, 9000 a handle, 6005 positioning, or make
  // integer value's own status. On failure dest holds the void record and
  // every value built on the way has been released; the scratch handle may
  // hold a handle for the load to free.
  ErrorCode Read(/*out*/ HostValue* dest);

  // Where the stream stands: after a successful Read, the end of the record.
  uint32_t position() const { return position_; }

 private:
  ErrorCode Value(HostValue* dest, uint32_t depth);
  ErrorCode List(HostValue* dest, bool properties, uint32_t level);
  ErrorCode Entry(HostValue* dest, HostValue* property, uint32_t level);
  // Everything but the lists; kept out of the recursive frames so that
  // deep nesting costs little stack.
  [[gnu::noinline]] ErrorCode Payload(uint32_t code, HostValue* dest);
  ErrorCode Text(HostValue* dest);
  ErrorCode HandleBytes(uint32_t code, HostValue* dest);
  ErrorCode Symbol(HostValue* dest);
  ErrorCode StoredLength(/*out*/ uint32_t* length);
  ErrorCode EnsureEndInFile();
  ErrorCode Bytes(void* buffer, uint32_t count);
  uint32_t Left() const { return position_ < end_ ? end_ - position_ : 0; }
  void Discard(HostValue* v);

  Operation& op_;
  const Services& s_;
  HostStream* stream_;
  uint32_t position_;
  uint32_t end_;
  bool endInFile_;
};
