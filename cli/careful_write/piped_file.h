// "-" as FILE: the bytes of standard input become a file that the module
// can read, or the file the module writes goes to standard output. The
// file lies in a new folder that only this user can reach, removed with
// everything in it when the PipedFile goes.
#pragma once

#include <string>

#include "client/session/module_calls.h"
#include "client/session/streams.h"
#include "cli/client_names.h"

namespace cli {

inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";

class PipedFile {
 public:
  PipedFile() = default;
  ~PipedFile();
  PipedFile(const PipedFile&) = delete;
  PipedFile& operator=(const PipedFile&) = delete;

  // A file for the module to write, or why no folder for it can be made.
  CallResult MakeEmpty();
  // Standard input's bytes, also kept in *bytes, in a file for the module
  // to read.
  bool fillFromInput(Streams& io, std::string* bytes);
  // Copies the file to standard output.
  bool copyToOutput(Streams& io) const;

  ModuleFile ModuleFileFor(const char* shown) const { return {file_, false, shown}; }

 private:
  std::string folder_;
  std::string file_;
};

// The whole file, or false.
bool ReadWholeFile(const std::string& utf8Name, std::string* bytes);

}  // namespace cli
