#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/commands/commands.h"
#include "cli/commands/file_examination.h"
#include "cli/careful_write/private_write_names.h"
#include "client/session/utf8_path.h"

namespace cli {
namespace {

struct ToCheck {
  std::string name;
  bool emptyFolder = false;  // a folder without regular files: said so on its own line
};

// The names to check: a folder stands for the regular files in it, in the
// order of their names (a shell on Windows expands no wildcards).
std::vector<ToCheck> FilesToCheck(const std::vector<std::string>& names) {
  std::vector<ToCheck> files;
  for (const std::string& name : names) {
    std::error_code failed;
    if (name == "-" || !std::filesystem::is_directory(PathFromUtf8(name), failed)) {
      files.push_back({name});
      continue;
    }
    if (IsLeftoverPrivateFolder(Utf8FromPath(PathFromUtf8(name).filename()))) continue;
    std::vector<std::string> inFolder;
    // The working folder's files by their own names, as load takes them:
    // "./" would make a name of 254 or 255 bytes too long for the module.
    const std::filesystem::path folder = PathFromUtf8(name).lexically_normal();
    const bool here = folder == "." || folder == "./";
    for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(name), failed)) {
      std::error_code ignored;
      const std::string file = Utf8FromPath(entry.path().filename());
      if (IsPrivateWriteName(file)) continue;
      if (entry.is_regular_file(ignored)) inFolder.push_back(here ? file : Utf8FromPath(entry.path()));
    }
    std::sort(inFolder.begin(), inFolder.end());
    if (inFolder.empty()) files.push_back({name, true});
    for (std::string& file : inFolder) files.push_back({std::move(file)});
  }
  return files;
}

}  // namespace

int RunCheck(ModuleCalls& calls, const CheckCommand& command, Streams& io) {
  if (std::count(command.files.begin(), command.files.end(), "-") > 1) {
    io.err << "stashbox: standard input (-) can be checked once\n";
    return kExitUsage;
  }
  int worst = kExitOk;
  for (const ToCheck& file : FilesToCheck(command.files)) {
    if (file.emptyFolder) {
      io.out << ShownName(file.name) << ": no files in the folder\n";
      continue;
    }
    const Examination e = ExamineFile(calls, io, file.name, ExplainOptions{}, nullptr);
    if (e.status == kExitOk) {
      if (!command.quiet) io.out << ShownName(e.shown) << ": ok, " << e.walk.summary << '\n';
      continue;
    }
    if (e.status == kExitUsage) {
      // A name the module cannot take has its own line; the others go on.
      if (!e.cause.empty()) io.out << ShownName(e.shown) << ": " << e.cause << '\n';
      worst = std::max(worst, kExitUsage);
      continue;
    }
    // The module is of no use now.
    if (e.status != kExitResultCode) return Report(e.load, io.err);
    io.out << Verdict(e).Text() << '\n';
    worst = std::max(worst, kExitResultCode);
  }
  return worst;
}

}  // namespace cli
