// A loader that follows the documented load's steps literally, one stream
// call at a time, over a file's bytes: a position past the end is refused
// as the reference host refuses it, and memory never runs out. The module
// reads differently (the value in one read, from memory) and adds refusals
// of its own; the tests hold its codes to this one's, except where one of
// those refusals applies.
#pragma once

#include "context/error_code.h"
#include "tests/support/file_bytes.h"

namespace persist_test {

// The refusals of damaged files that the module adds to the documented
// steps, as persist/FORMAT.md lists them.
enum class OwnRefusal {
  kNone,
  kTableBeforeValue,   // a table position before offset 16
  kTooManySymbols,     // a symbol count above 65,536
  kNameLength,         // a name length of 0 or above 256
  kNameWithoutZero,    // a name without its zero byte
  kIndexOutsideTable,  // a symbol index at or beyond the count
  kLengthBeyondValue,  // a string's or handle's length beyond the table
  kTextWithoutZero,    // a string without its zero byte, or L = 0
  kTooDeep,            // lists nested deeper than 1,000
  kValueNotAtTable,    // a value that does not end where the table begins
};

struct ReferenceAnswer {
  ErrorCode code;
  OwnRefusal refusal;  // the first that the file met before the answer
};

ReferenceAnswer ReferenceLoad(const Bytes& file);

}  // namespace persist_test
