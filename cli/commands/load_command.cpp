#include "cli/commands/commands.h"
#include "cli/commands/file_examination.h"
#include "client/session/exit_status.h"
#include "client/session/lingo_call.h"
#include "client/session/module_calls.h"
#include "cli/careful_write/piped_file.h"
#include "client/forms/value_forms.h"

using client::CallResult;
using client::ModuleCalls;
using client::ModuleFile;
using client::ModuleFileFor;
using client::PrintValue;
using client::Report;
using client::Streams;
using client::UsageError;
using client::kExitOk;
using client::kExitUsage;
using hostsim::HeldValue;

namespace cli {

int RunLoad(ModuleCalls& calls, const LoadCommand& command, Streams& io) {
  if (command.file == "-" && command.prefsFolder) {
    return UsageError(io.err, "--prefs-folder names a file; standard input is none");
  }
  PipedFile piped;
  ModuleFile file = ModuleFileFor(command.file, command.prefsFolder);
  if (command.file == "-") {
    std::string bytes;
    if (!piped.fillFromInput(io, &bytes)) return kExitUsage;
    file = piped.ModuleFileFor(kStandardInput);
  }
  HeldValue value(calls.host());
  if (const CallResult loaded = LoadExplained(calls, file, value); !loaded.ok()) return Report(loaded, io.err);
  PrintValue(calls.host(), value.get(), {command.json, command.pretty, command.plainJson}, io.out);
  return kExitOk;
}

}  // namespace cli
