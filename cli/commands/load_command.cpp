#include "cli/edge/command_result.h"
#include "cli/commands/commands.h"
#include "cli/commands/file_examination.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/session/module_calls.h"
#include "cli/careful_write/piped_file.h"
#include "client/forms/value_forms.h"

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
