#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/lingo_call.h"

namespace cli {
namespace {

// [#prefsFolder: 1, #type: "TYPE", #creator: "CREATOR"], with the entries
// whose flags were given.
bool optionsArgument(hostsim::Host& host, const SaveCommand& command, HostValue* options,
                     std::ostream& err) {
  HeldValue list(host);
  host.lists()->NewPropertyList(list.slot());
  if (command.prefsFolder) addPrefsFolderEntry(host, list.get());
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
  hostsim::Host& host = session.host();
  HeldArguments args(host);
  HostValue argument = kVoidValue;
  if (!fileNameArgument(host, command.file, &argument, io.err)) return kExitUsage;
  args.add(argument);
  if (!valueArgument(host, command.value, &argument, io)) return kExitUsage;
  args.add(argument);
  // Without an option flag the call has two arguments, as a script that
  // gives no options makes it.
  if (command.prefsFolder || command.hasType || command.hasCreator) {
    if (!optionsArgument(host, command, &argument, io.err)) return kExitUsage;
    args.add(argument);
  }
  if (!openModule(session, modulePath, io.err)) return kExitModuleFault;
  HeldValue result(host);
  if (!runCall(session, "savePropsToDisk", args, result, io.err)) return kExitModuleFault;
  // The save leaves the result as it was (VOID) on success and makes it the
  // integer result code on failure.
  if (const std::optional<int32_t> code = integerResult(host, result.get())) {
    return resultCodeError(session, *code, io.err);
  }
  return kExitOk;
}

}  // namespace cli
