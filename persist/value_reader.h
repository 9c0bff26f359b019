// The value reader: one value record, already read from the file into
// memory, back into a Lingo value, the records of nested lists built depth
// first. It hands every payload to the host's maker for its type code;
// strings are made straight from the bytes read.
//
// A file can come from anywhere, so every field is checked against the
// end of the value's bytes before it is used, and nesting is bounded as in
// the writer.
#pragma once

#include <cstdint>

#include "context/error_code.h"
#include "context/services.h"
#include "host/list_interface.h"
#include "host/value.h"
#include "host/value_interface.h"

struct Operation;

class ValueReader {
 public:
  // The record's bytes are [begin, end): the value must fill them exactly.
  // The reader converts stored text in place.
  ValueReader(Operation& op, uint8_t* begin, uint8_t* end);

  enum class Ending {
    kAtTheEnd,  // the record fills the bytes: the table begins where it ends
    kAnywhere,  // the record may end before the bytes do
  };
  // Reads the record into dest. Returns 0, or the first failure: 5004 a
  // damaged record (a field beyond the value's end, a text without its
  // zero byte, a symbol index outside the table, nesting deeper than the
  // format allows, a value that ends before the table), 5001 an entry the
  // list refuses, 5003 a maker of codes 5, 11, 12, 16 to 20, 9000 a
  // handle, or make integer value's own status. On failure dest holds the
  // void record and every value built on the way has been released; the
  // scratch handle may hold a handle for the load to free.
  ErrorCode Read(/*out*/ HostValue* dest, Ending ending = Ending::kAtTheEnd);

 private:
  ErrorCode Value(HostValue* dest, uint32_t depth);
  ErrorCode List(HostValue* dest, bool properties, uint32_t level);
  // Everything but the lists; kept out of the recursive frames so that
  // deep nesting costs little stack.
  [[gnu::noinline]] ErrorCode Payload(uint32_t code, HostValue* dest);
  [[gnu::noinline]] ErrorCode Text(uint32_t length, HostValue* dest);
  // A checked text's bytes, converted in place, into a string value.
  [[gnu::noinline]] ErrorCode MakeText(char* text, uint32_t length, HostValue* dest);
  ErrorCode HandleBytes(uint32_t code, uint32_t length, HostValue* dest);
  ErrorCode Symbol(const uint8_t* field, HostValue* dest);
  // The record at the reading position when it is an integer, a symbol
  // of the table or a whole text, the commonest records, made right where
  // a list's loop meets it: true, with *result its outcome, when it was one; false, with
  // nothing read, for the general step (which also tells every damage).
  [[gnu::always_inline]] bool Quick(HostValue* dest, ErrorCode* result);
  // The next count bytes, or null when the value has fewer left.
  uint8_t* Take(uint32_t count) {
    if (count > static_cast<uintptr_t>(end_ - at_)) return nullptr;
    uint8_t* bytes = at_;
    at_ += count;
    return bytes;
  }
  void Discard(HostValue* v) {
    if (!IsVoid(*v)) value_->ReleaseValue(v);
    *v = kVoidValue;
  }

  Operation& op_;
  const Services& s_;
  // The services of every value, held here: one load fewer per call.
  HostValueInterface* const value_;
  HostListInterface* const list_;
  uint8_t* at_;
  uint8_t* const end_;
};
