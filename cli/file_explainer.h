// Reads a saved-value file's bytes as the module's load does, field by
// field, and says what each field means and, for a damaged file, where the
// damage lies and which result code loading it gives. The steps and their
// order follow the module's load (persist/load.cpp, persist/value_reader.cpp)
// over the reference host's streams, so that the code is the module's; a
// test over damaged files holds the two together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct ExplainedField {
  uint32_t offset;
  uint32_t size;
  int depth;  // 0 for the header and the table, 1 + nesting for records
  std::string meaning;
};

struct FileDamage {
  uint32_t offset;  // the byte where the damage lies
  int32_t code;     // the result code that loading the file gives
  std::string what;
};

struct FileExplanation {
  // In the order of their offsets.
  std::vector<ExplainedField> fields;
  std::optional<FileDamage> damage;
  // For a good file: "property list of 3 entries, 2 symbols, 56 bytes".
  std::string summary;
};

FileExplanation explainFile(std::string_view bytes);

// The explanation as text: one field per line (offset, bytes in hex,
// meaning), then for a damaged file the place and what lies there.
std::string formatExplanation(std::string_view bytes, const FileExplanation& explanation);

}  // namespace cli
