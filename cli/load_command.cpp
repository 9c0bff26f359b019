#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/lingo_call.h"

namespace cli {

int runLoad(Session& session, const std::string& modulePath, const LoadCommand& command,
            Streams& io) {
  hostsim::Host& host = session.host();
  HeldArguments args(host);
  HostValue argument = kVoidValue;
  if (!fileNameArgument(host, command.file, &argument, io.err)) return kExitUsage;
  args.add(argument);
  if (command.prefsFolder) {
    HeldValue options(host);
    host.lists()->NewPropertyList(options.slot());
    addPrefsFolderEntry(host, options.get());
    args.add(options.take());
  }
  if (!openModule(session, modulePath, io.err)) return kExitModuleFault;
  LingoResult result(host);
  if (!runCall(session, "loadPropsFromDisk", args, result, io.err)) return kExitModuleFault;
  // A failed load and a file that holds an integer both answer an integer;
  // the driver tells which it was.
  if (result.failed()) return resultCodeError(session, *result.failureCode, io.err);
  io.out << host.print(result.value.get()) << '\n';
  return kExitOk;
}

}  // namespace cli
