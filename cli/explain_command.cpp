#include "cli/exit_status.h"
#include "cli/file_commands.h"
#include "cli/file_examination.h"

namespace cli {

int runExplain(Session& session, const std::string& modulePath, const ExplainCommand& command,
               Streams& io) {
  ModuleCalls calls(session, modulePath, io);
  const Examination e = examineFile(calls, command.file);
  if (e.status != kExitOk && e.status != kExitResultCode) return e.status;
  if (e.readable) io.out << formatExplanation(e.bytes, e.explanation);
  if (e.status == kExitOk) return kExitOk;
  const std::string verdict = verdictText(calls, e);
  if (verdict.empty()) return kExitModuleFault;
  io.err << "stashbox: " << e.shown << ": " << verdict << '\n';
  return kExitResultCode;
}

}  // namespace cli
