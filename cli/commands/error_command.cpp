#include <charconv>

#include "cli/edge/command_result.h"
#include "cli/commands/commands.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"

namespace cli {
namespace {

bool ParseCode(const std::string& text, int32_t* code) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *code);
  return error == std::errc() && stop == end;
}

}  // namespace

int RunError(ModuleCalls& calls, const ErrorCommand& command, Streams& io) {
  int32_t code = 0;
  if (!ParseCode(command.code, &code)) {
    return UsageError(io.err, "CODE must be an integer from -2147483648 to 2147483647, not '" +
                                  command.code + "'");
  }
  std::string message;
  if (const CallResult asked = calls.Message(code, &message); !asked.ok()) {
    return Report(asked, io.err);
  }
  io.out << message << '\n';
  return kExitOk;
}

}  // namespace cli
