/*
 * Turns the text given as CODE into the module's message for that number and prints it. The number
 * is parsed before the module is opened, so a bad CODE is a usage error whatever state the module
 * is in. The message comes from stashBoxGetError.
 */
#include <charconv>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/lingo_call.h"

namespace cli {
namespace {

bool parseCode(const std::string& text, int32_t* code) {
  // The whole text has to be the number: "12x" stops before the end, and from_chars takes neither
  // a leading blank nor a plus sign.
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *code);
  return error == std::errc() && stop == end;
}

}  // namespace

int runError(Session& session, const std::string& modulePath, const ErrorCommand& command,
             Streams& io) {
  int32_t code = 0;
  if (!parseCode(command.code, &code)) {
    return usageError(io.err, "CODE must be an integer from -2147483648 to 2147483647, not '" +
                                  command.code + "'");
  }
  hostsim::Host& host = session.host();
  HeldArguments args(host);
  HostValue number = kVoidValue;
  host.values()->MakeIntegerValue(code, &number);
  args.add(number);
  if (!openModule(session, modulePath, io.err)) return kExitModuleFault;
  HeldValue result(host);
  if (!runCall(session, "stashBoxGetError", args, result, io.err)) return kExitModuleFault;
  const std::optional<std::string> message = stringResult(host, result.get());
  if (!message) {
    io.err << "stashbox: stashBoxGetError answered " << host.print(result.get())
           << ", not a message\n";
    return kExitModuleFault;
  }
  io.out << *message << '\n';
  return kExitOk;
}

}  // namespace cli
