/*
 * Turns a result code typed on the command line into the module's message for it. The text is read
 * as a 32-bit integer first, so anything else ends as a usage error before the module is asked.
 */
#include <charconv>

#include "cli/commands/parameters.h"
#include "cli/commands/subcommand_list.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"

using client::ModuleCalls;

namespace cli {
namespace {

bool ParseCode(const std::string& text, int32_t* code) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *code);
  // Reading stops at the first character that does not fit, so the end is checked too: "5002x"
  // stops at the x and is refused. Empty text, a leading space or plus sign, and 2147483648
  // already give an error.
  return error == std::errc() && stop == end;
}

// stashBoxGetError(CODE): prints the message.
int RunError(ModuleCalls& calls, const std::string& text, Streams& io) {
  int32_t code = 0;
  if (!ParseCode(text, &code)) {
    return UsageError(io.err,
                      "CODE must be an integer from -2147483648 to 2147483647, not '" + text + "'");
  }
  std::string message;
  if (const CallResult asked = calls.Message(code, &message); !asked.ok()) {
    return Report(asked, io.err);
  }
  io.out << message << '\n';
  return kExitOk;
}

}  // namespace

Subcommand ErrorSubcommand() {
  return {
      "error",
      "print the message of a result code: stashBoxGetError(CODE)",
      {parameters::Argument("CODE", "the result code, a 32-bit integer")},
      {{"stashbox error 5002", "prints: could not convert from Lingo value"}},
      "",
      [](const Invocation& in, RunContext& c) { return RunError(c.calls, in.Text("CODE"), c.io); }};
}

}  // namespace cli
