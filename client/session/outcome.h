// What a call of the module came to, as data: one kind and what that kind
// needs. Nothing here is text for people but the module's own message; each
// front end turns an outcome into its own form once, at its edge (the
// command into an exit status and a line on standard error, the Python
// package into an exception, the page's API into its error object).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/session/file_kind.h"

namespace client {

// Which of the file format's limits a value breaks: the first the module's
// save meets, in the order it writes the value.
struct BrokenLimit {
  enum class Which {
    kNesting,           // found: the level of the list too deep
    kListEntries,       // found: the list's entries
    kSymbols,           // found: the place of the symbol one past the table's end
    kSymbolNameLength,  // found: the name's characters
  };
  Which which = Which::kNesting;
  uint64_t found = 0;
  uint64_t bound = 0;  // the most the format takes
};

struct Outcome {
  enum class Kind {
    kOk,
    kRefused,        // the module answered a result code
    kDamaged,        // a load refused a file whose bytes show where it breaks
    kLimitBroken,    // a save refused with 5002 a value that breaks a limit of the format
    kBadInput,       // what the caller gave cannot become the call's arguments
    kSystemFailure,  // the operating system refused what the call needed
    kModuleFault,    // the module could not be used, or broke the host's rules
  };

  // The input's fault: which input, the reader's reason, and where.
  struct Input {
    std::string name;      // "FILE", "VALUE", "JSON"
    std::string problem;   // the reader's or converter's own words
    size_t byte = 0;       // from 0, in the input's UTF-8
    size_t line = 0;       // from 1; 0 where the input has no lines
    size_t column = 0;     // characters from 1
    std::string excerpt;   // the input's line around the place
    size_t tooLongBy = 0;  // for a name longer than the module takes: its bytes
  };

  // What the system refused, in its own terms.
  struct System {
    // What a failed change left of the file it was changing.
    enum class Left {
      kUnsaid,   // nothing to say: it was not yet touched, or it is not a change
      kAsItWas,  // the file holds its old bytes
      kPartNew,  // the file may hold some of the new bytes over the old
    };
    std::string operation;  // "open", "write", "write the file in place", ...
    std::string name;       // the file or folder concerned; "" when the caller names it
    int error = 0;          // errno (in the Windows build, mapped from its error where one fits)
    // Where no errno fits, the system's own error (the Windows build's
    // GetLastError), which the front end words; 0 otherwise.
    unsigned long native = 0;
    Left left = Left::kUnsaid;
  };

  Kind kind = Kind::kOk;
  int32_t code = 0;                      // the module's result code: refused, damaged, limit broken
  std::string message;                   // the module's message for `code`; empty when it gave none
  std::string file;                      // the file as the module used it; empty for bytes
  std::optional<uint64_t> damageOffset;  // damaged: the byte where the damage lies
  std::string damage;                    // damaged: what breaks there, in the format walker's words
  BrokenLimit limit;                     // limit broken
  Input input;                           // bad input
  System system;                  // a system failure; for a refused load, why the file did not open
  std::optional<FileKind> holds;  // a refused load: the name holds no regular file
  std::string fault;              // a module fault: what went wrong, as the loader or host saw it

  bool ok() const { return kind == Kind::kOk; }
  // The module answered a result code (refused, damaged or limit broken).
  bool hasCode() const {
    return kind == Kind::kRefused || kind == Kind::kDamaged || kind == Kind::kLimitBroken;
  }

  static Outcome Ok() { return {}; }
  static Outcome Refused(int32_t code, std::string file = {});
  static Outcome Fault(std::string what, std::string file = {});
  static Outcome BadInput(Input input);
  static Outcome SystemFailure(std::string operation, std::string name, int error);
};

// The kind's name as the page's API and the tests show it: "ok", "refused",
// "damaged", "limit", "input", "system", "fault".
std::string_view KindName(Outcome::Kind kind);

}  // namespace client
