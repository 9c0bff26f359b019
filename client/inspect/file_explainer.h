// A saved-value file explained field by field, in file order, on the
// format's one walk over a file's bytes (persist/file_walker.h): every
// byte of the file is on some line, damaged or not, and for a damaged file
// the last line says where the damage lies. The code is the walk's, which
// follows the module's load; the commands print the module's own code,
// and a test holds the two together over thousands of damaged files.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "persist/file_walker.h"

namespace client {

struct ExplainOptions {
  bool full = false;            // every byte of long payloads, not their ends
  uint32_t depth = UINT32_MAX;  // lists deeper than this on one line each
  size_t width = 0;             // lines cut to this many characters; 0: whole
};

struct FileDamage {
  uint64_t offset;  // the byte where the damage lies
  int32_t code;     // the result code that loading the file gives
  std::string what;
};

struct FileVerdict {
  int32_t code = 0;  // 0, or the damage's code
  std::optional<FileDamage> damage;
  // For a good file: "property list of 3 entries, 2 symbols, 56 bytes".
  std::string summary;
};

// Walks the file; with `out`, writes the explanation as the walk goes:
// a heading, one line per field (offset, bytes in hex, meaning), then for
// a damaged file "damaged at byte N: WHAT".
FileVerdict ExplainFile(ByteSource& source, const ExplainOptions& options, std::ostream* out);

// The same lines as rows, for a file in memory (the web page's explainer).
struct ExplainedField {
  uint64_t offset;
  uint64_t size;
  uint32_t depth;  // 0 for the header and the table, 1 + nesting for records
  std::string meaning;
};

struct FileExplanation {
  std::vector<ExplainedField> fields;  // in file order
  std::optional<FileDamage> damage;
  std::string summary;
};

FileExplanation ExplainBytes(std::string_view bytes, const ExplainOptions& options = {});

// The explainer's word for a record's kind, as its lines begin: "integer",
// "property list", "short12"; "opaque" for a code the format stores no
// value of.
const char* RecordKindName(uint32_t code);

}  // namespace client
