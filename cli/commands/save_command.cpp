#include "cli/edge/command_result.h"
#include "cli/commands/commands.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/session/module_calls.h"
#include "cli/careful_write/piped_file.h"
#include "cli/careful_write/safe_write.h"
#include "client/forms/value_forms.h"

namespace cli {
namespace {

// [#prefsFolder: 1, #type: "TYPE", #creator: "CREATOR"], with the entries
// whose flags were given.
bool OptionsArgument(hostsim::Host& host, const SaveCommand& command, HostValue* options,
                     std::ostream& err) {
  HeldValue list(host);
  host.lists()->NewPropertyList(list.slot());
  if (command.prefsFolder) AddPrefsFolderEntry(host, list.get());
  if (command.hasType) {
    HeldValue type(host);
    if (!StringArgument(host, "--type", command.type, type.slot(), err)) return false;
    AddProperty(host, list.get(), "type", type.get());
  }
  if (command.hasCreator) {
    HeldValue creator(host);
    if (!StringArgument(host, "--creator", command.creator, creator.slot(), err)) return false;
    AddProperty(host, list.get(), "creator", creator.get());
  }
  *options = list.take();
  return true;
}

}  // namespace

int RunSave(ModuleCalls& calls, const SaveCommand& command, Streams& io) {
  const bool toStdout = command.file == "-";
  if (toStdout && command.prefsFolder) {
    return UsageError(io.err, "--prefs-folder names a file; standard output is none");
  }
  hostsim::Host& host = calls.host();
  PipedFile piped;
  ModuleFile file = ModuleFileFor(command.file, command.prefsFolder);
  if (toStdout) {
    if (CallResult made = piped.MakeEmpty(); !made.ok()) return Report(made, io.err);
    file = piped.ModuleFileFor(kStandardOutput);
  }
  HeldValue name(host), value(host), options(host), privateOptions(host);
  if (!FileNameArgument(host, file.name, name.slot(), io.err)) return kExitUsage;
  if (!ReadValue(host, "VALUE", command.value, command.json, io, value.slot())) return kExitUsage;
  // Without an option flag the call has two arguments, as a script that
  // gives no options makes it.
  const bool hasOptions = command.prefsFolder || command.hasType || command.hasCreator;
  if (hasOptions && !OptionsArgument(host, command, options.slot(), io.err)) return kExitUsage;
  // A private name beside the file, in its folder, takes the options
  // without #prefsFolder.
  SaveCommand others = command;
  others.prefsFolder = false;
  const bool hasPrivateOptions = others.hasType || others.hasCreator;
  if (hasPrivateOptions && !OptionsArgument(host, others, privateOptions.slot(), io.err)) {
    return kExitUsage;
  }
  const auto saveAs = [&](const ModuleFile& saved) -> CallResult {
    HeldArguments args(host);
    if (saved.name == file.name) {
      args.add(name.take());
      args.add(value.take());
      if (hasOptions) args.add(options.take());
      return calls.Save(args, file.shown);
    }
    HostValue argument = kVoidValue;
    if (CallResult named = client::FileNameArgument(host, saved.name, &argument); !named.ok()) {
      return named;
    }
    args.add(argument);
    args.add(value.take());
    if (hasPrivateOptions) args.add(privateOptions.take());
    return calls.Save(args, file.shown);
  };
  if (toStdout) {
    if (CallResult saved = saveAs(file); !saved.ok()) return Report(saved, io.err);
    return piped.copyToOutput(io) ? kExitOk : kExitModuleFault;
  }
  SafeWrite write;
  CallResult written = write.Begin(file, false);
  if (written.ok()) written = write.Write(saveAs);
  return Report(written, io.err);
}

}  // namespace cli
