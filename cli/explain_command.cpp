/*
 * Turns the status of one examined file into the command's exit status, with at most one line of
 * its own on the error stream: the cause of a usage error, or the verdict that goes with a result
 * code.
 */
#include "cli/exit_status.h"
#include "cli/file_commands.h"
#include "cli/file_examination.h"
#include "cli/terminal_width.h"

namespace cli {

int runExplain(Session& session, const std::string& modulePath, const ExplainCommand& command,
               Streams& io) {
  ModuleCalls calls(session, modulePath, io);
  ExplainOptions options;
  options.full = command.full;
  options.depth = command.depth;
  // Lines are cut to a terminal's width; a file or a pipe gets them whole.
  if (io.outIsTerminal) options.width = terminalWidth();
  const Examination e = examineFile(calls, command.file, options, &io.out);
  if (e.status == kExitUsage && !e.cause.empty()) {
    io.err << "stashbox: " << e.shown << ": " << e.cause << '\n';
    return kExitUsage;
  }
  // Other statuses, such as a usage error with no cause, pass through unchanged.
  if (e.status != kExitOk && e.status != kExitResultCode) return e.status;
  if (e.status == kExitOk) return kExitOk;
  const std::string verdict = verdictText(calls, e);
  if (verdict.empty()) return kExitModuleFault;
  io.err << "stashbox: " << e.shown << ": " << verdict << '\n';
  return kExitResultCode;
}

}  // namespace cli
