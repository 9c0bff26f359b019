#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/lingo_call.h"
#include "cli/result_codes.h"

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
  HeldValue result(host);
  if (!runCall(session, "loadPropsFromDisk", args, result, io.err)) return kExitModuleFault;
  // A failed load and a file that holds an integer both answer an integer.
  // The host sees which it was: a failing load's code is made by Call after
  // the file has been given back. Without a call log, an integer that is
  // one of the module's result codes reads as a failure.
  if (const std::optional<int32_t> code = integerResult(host, result.get())) {
    const bool failed =
        host.log().enabled() ? session.lastResultWasMadeByCall() : isResultCode(*code);
    if (failed) return resultCodeError(session, *code, io.err);
  }
  io.out << host.print(result.get()) << '\n';
  return kExitOk;
}

}  // namespace cli
