#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/exit_status.h"
#include "cli/file_commands.h"
#include "cli/file_examination.h"
#include "cli/private_write_names.h"
#include "cli/utf8_path.h"

namespace cli {
namespace {

// The names to check: a folder stands for the regular files in it, in the
// order of their names (a shell on Windows expands no wildcards).
std::vector<std::string> filesToCheck(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) {
    std::error_code failed;
    if (name == "-" || !std::filesystem::is_directory(pathFromUtf8(name), failed)) {
      files.push_back(name);
      continue;
    }
    if (IsLeftoverPrivateFolder(utf8FromPath(pathFromUtf8(name).filename()))) continue;
    std::vector<std::string> inFolder;
    for (const auto& entry : std::filesystem::directory_iterator(pathFromUtf8(name), failed)) {
      std::error_code ignored;
      if (IsPrivateWriteName(utf8FromPath(entry.path().filename()))) continue;
      if (entry.is_regular_file(ignored)) inFolder.push_back(utf8FromPath(entry.path()));
    }
    std::sort(inFolder.begin(), inFolder.end());
    files.insert(files.end(), inFolder.begin(), inFolder.end());
  }
  return files;
}

}  // namespace

int runCheck(Session& session, const std::string& modulePath, const CheckCommand& command,
             Streams& io) {
  if (std::count(command.files.begin(), command.files.end(), "-") > 1) {
    io.err << "stashbox: standard input (-) can be checked once\n";
    return kExitUsage;
  }
  ModuleCalls calls(session, modulePath, io);
  int worst = kExitOk;
  for (const std::string& name : filesToCheck(command.files)) {
    const Examination e = examineFile(calls, name);
    if (e.status == kExitOk) {
      if (!command.quiet) io.out << e.shown << ": ok, " << e.explanation.summary << '\n';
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
