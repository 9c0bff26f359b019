// "-" as FILE: the bytes of standard input given to the module, or the
// file the module writes sent to standard output. Where the host serves
// files from memory the bytes never touch a disk; elsewhere (the Windows
// build) the file lies in a new folder of the temporary folder that only
// this user can reach (temporary_folder.h), removed with it when the
// PipedFile goes or a signal ends the command, and reached only through the
// folder's descriptor. A spare file for the careful write is always such a
// file (MakeEmpty).
#pragma once

#include <string>

#include "cli/careful_write/temporary_folder.h"
#include "cli/edge/command_result.h"
#include "cli/edge/streams.h"
#include "client/session/module_calls.h"

namespace cli {

inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";

class PipedFile {
 public:
  PipedFile() : inMemory_(client::ModuleCalls::ServesBytesFromMemory()) {}
  PipedFile(const PipedFile&) = delete;
  PipedFile& operator=(const PipedFile&) = delete;

  // A file in the temporary folder for the module to write, or why no
  // folder for it can be made.
  CallResult MakeEmpty();
  // Standard input's bytes (bytes()), and where they are not served from
  // memory, a file of them for the module to read: the exit status, the
  // failure reported on io.err.
  int fillFromInput(Streams& io);
  const std::string& bytes() const { return bytes_; }

  // Whether the module reads and writes the bytes from memory, not through
  // ModuleFileFor's file.
  bool inMemory() const { return inMemory_; }
  // The value in standard input's bytes, served from memory; a refusal
  // names standard input. The bytes are let go after it.
  CallResult LoadFromMemory(client::ModuleCalls& calls, hostsim::HeldValue& value);
  // Saves the value and sends the file to standard output: from memory,
  // or through a file made here. An options list goes after the value only
  // in memory; save, the one subcommand with options, makes its own call
  // through the file.
  CallResult SaveToOutput(client::ModuleCalls& calls, hostsim::HeldValue& value, Streams& io,
                          const HostValue* options = nullptr);

  // Copies the file to standard output.
  bool copyToOutput(Streams& io) const;

  client::ModuleFile ModuleFileFor(const char* shown) const {
    return {folder_.anchored(), false, shown};
  }

 private:
  bool inMemory_;
  std::string bytes_;
  TemporaryFolder folder_;
};

// The whole file, or false.
bool ReadWholeFile(const std::string& utf8Name, std::string* bytes);

}  // namespace cli
