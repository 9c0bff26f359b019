#include <algorithm>

#include "cli/exit_status.h"
#include "cli/file_commands.h"
#include "cli/file_examination.h"

namespace cli {

int runCheck(Session& session, const std::string& modulePath, const CheckCommand& command,
             Streams& io) {
  if (std::count(command.files.begin(), command.files.end(), "-") > 1) {
    io.err << "stashbox: standard input (-) can be checked once\n";
    return kExitUsage;
  }
  ModuleCalls calls(session, modulePath, io);
  int worst = kExitOk;
  for (const std::string& name : command.files) {
    const Examination e = examineFile(calls, name);
    if (e.status == kExitOk) {
      io.out << e.shown << ": ok, " << e.explanation.summary << '\n';
      continue;
    }
    if (e.status == kExitUsage) {  // reported: a name the module cannot take
      worst = std::max(worst, kExitUsage);
      continue;
    }
    if (e.status != kExitResultCode) return e.status;  // reported; the module is of no use now
    const std::string verdict = verdictText(calls, e);
    if (verdict.empty()) return kExitModuleFault;
    io.out << e.shown << ": " << verdict << '\n';
    worst = std::max(worst, kExitResultCode);
  }
  return worst;
}

}  // namespace cli
