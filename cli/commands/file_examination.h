// One file read twice: by the explainer, field by field on the format's
// walk (printing as it goes, for explain), and by the module's load, whose
// result is the verdict. The explainer says where the damage lies; the
// code is always the one the module gave.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "cli/careful_write/piped_file.h"
#include "cli/edge/command_result.h"
#include "cli/edge/streams.h"
#include "client/inspect/file_explainer.h"
#include "client/session/module_calls.h"

namespace cli {

struct Examination {
  std::string shown;    // the file as messages name it
  bool walked = false;  // the command could read the bytes
  client::FileVerdict walk;
  int status = 0;    // of the module's load (cli/edge/exit_status.h)
  int32_t code = 0;  // with kExitResultCode
  CallResult load;   // the module's load, its code and message
  // What the command found itself: why the module could not open the file
  // or take its name, or what the name holds instead of a regular file.
  std::string cause;
  // The symbol table's position that the header gives: where the value
  // the module reads into memory ends (0 when the header is cut).
  uint32_t tablePosition = 0;
  // The damage that the walk found and that gives the module's code.
  std::optional<client::FileDamage> damage() const;
};

// FILE, or "-" for standard input; with `out`, the explanation goes there
// as the file is walked. A name the module cannot take is kExitUsage with
// the cause, not reported. With `prefsFolder`, FILE lies in the
// preferences folder, as --prefs-folder puts it.
Examination ExamineFile(client::ModuleCalls& calls, Streams& io, const std::string& name,
                        const client::ExplainOptions& options, std::ostream* out,
                        bool prefsFolder = false);

// The module's load of the file. When it fails with a code that a walk of
// the file's bytes explains, the damage is its detail: "error 6005: problem
// positioning stream (at byte 4: ...)", as check says it.
CallResult LoadExplained(client::ModuleCalls& calls, const client::ModuleFile& file,
                         hostsim::HeldValue& value);
// The same for standard input's bytes, read by fillFromInput.
CallResult LoadPiped(client::ModuleCalls& calls, PipedFile& piped, hostsim::HeldValue& value);

// The load's result, with the damage or the cause as its detail:
// "error CODE: MESSAGE (at byte N: WHAT)" as its verdict.
CallResult Verdict(const Examination& examination);

}  // namespace cli
