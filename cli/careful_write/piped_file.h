// "-" as FILE: the bytes of standard input become a file that the module
// can read, or the file the module writes goes to standard output. The
// file lies in a new folder of the temporary folder that only this user
// can reach (temporary_folder.h), removed with it when the PipedFile goes
// or a signal ends the command.
#pragma once

#include <string>

#include "cli/edge/command_result.h"
#include "client/session/module_calls.h"
#include "cli/edge/streams.h"
#include "cli/careful_write/temporary_folder.h"

namespace cli {

inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";

class PipedFile {
 public:
  PipedFile() = default;
  PipedFile(const PipedFile&) = delete;
  PipedFile& operator=(const PipedFile&) = delete;

  // A file for the module to write, or why no folder for it can be made.
  CallResult MakeEmpty();
  // Standard input's bytes, also kept in *bytes, in a file for the module
  // to read.
  bool fillFromInput(Streams& io, std::string* bytes);
  // Copies the file to standard output.
  bool copyToOutput(Streams& io) const;

  client::ModuleFile ModuleFileFor(const char* shown) const { return {folder_.file(), false, shown}; }

 private:
  TemporaryFolder folder_;
};

// The whole file, or false.
bool ReadWholeFile(const std::string& utf8Name, std::string* bytes);

}  // namespace cli
