#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/commands/commands.h"
#include "cli/commands/file_examination.h"
#include "cli/platform/terminal_width.h"

namespace cli {

int RunExplain(ModuleCalls& calls, const ExplainCommand& command, Streams& io) {
  ExplainOptions options;
  options.full = command.full;
  options.depth = command.depth;
  // Lines are cut to a terminal's width; a file or a pipe gets them whole.
  if (io.outIsTerminal) options.width = TerminalWidth();
  const Examination e = ExamineFile(calls, io, command.file, options, &io.out);
  if (e.status == kExitUsage && !e.cause.empty()) {
    io.err << "stashbox: " << e.shown << ": " << e.cause << '\n';
    return kExitUsage;
  }
  if (e.status == kExitOk) return kExitOk;
  if (e.status != kExitResultCode) return Report(e.load, io.err);
  return Report(Verdict(e), io.err);
}

}  // namespace cli
