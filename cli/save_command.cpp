/*
 * Carries out the save command: it builds the module's arguments in order (file name, value, then
 * options if a flag was given) and passes them to ModuleCalls. For the file name "-" the module
 * writes to a PipedFile, which is copied to standard output afterwards. A step that fails ends the
 * command with its exit status.
 */
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/lingo_call.h"
#include "cli/module_calls.h"
#include "cli/piped_file.h"
#include "cli/value_forms.h"

namespace cli {
namespace {

// [#prefsFolder: 1, #type: "TYPE", #creator: "CREATOR"], with the entries
// whose flags were given.
bool optionsArgument(hostsim::Host& host, const SaveCommand& command, HostValue* options,
                     std::ostream& err) {
  // The new list stays with this holder until take() hands it over, so a refused string leaves
  // *options as it was.
  HeldValue list(host);
  host.lists()->NewPropertyList(list.slot());
  if (command.prefsFolder) addPrefsFolderEntry(host, list.get());
  // The flag decides, not the text, so an empty type that was given still reaches stringArgument.
  if (command.hasType) {
    HeldValue type(host);
    if (!stringArgument(host, "--type", command.type, type.slot(), err)) return false;
    addProperty(host, list.get(), "type", type.get());
  }
  if (command.hasCreator) {
    HeldValue creator(host);
    if (!stringArgument(host, "--creator", command.creator, creator.slot(), err)) return false;
    addProperty(host, list.get(), "creator", creator.get());
  }
  *options = list.take();
  return true;
}

}  // namespace

int runSave(Session& session, const std::string& modulePath, const SaveCommand& command,
            Streams& io) {
  const bool toStdout = command.file == "-";
  if (toStdout && command.prefsFolder) {
    return usageError(io.err, "--prefs-folder names a file; standard output is none");
  }
  hostsim::Host& host = session.host();
  // Declared at this level because the copy at the end still needs it.
  PipedFile piped;
  ModuleFile file = moduleFile(command.file, command.prefsFolder);
  if (toStdout) {
    if (!piped.makeEmpty(io.err)) return kExitModuleFault;
    file = piped.moduleFile(kStandardOutput);
  }
  HeldArguments args(host);
  // Reused for each argument in turn, so each is added before the next one overwrites it.
  HostValue argument = kVoidValue;
  if (!fileNameArgument(host, file.name, &argument, io.err)) return kExitUsage;
  args.add(argument);
  if (!readValue(host, "VALUE", command.value, command.json, io, &argument)) return kExitUsage;
  args.add(argument);
  // Without an option flag the call has two arguments, as a script that
  // gives no options makes it.
  if (command.prefsFolder || command.hasType || command.hasCreator) {
    if (!optionsArgument(host, command, &argument, io.err)) return kExitUsage;
    args.add(argument);
  }
  ModuleCalls calls(session, modulePath, io);
  if (const int status = calls.save(args, file.shown); status != kExitOk) {
    return status;
  }
  // Reached only after a successful save, so a refused one copies nothing to standard output.
  if (toStdout && !piped.copyToOutput(io)) return kExitModuleFault;
  return kExitOk;
}

}  // namespace cli
