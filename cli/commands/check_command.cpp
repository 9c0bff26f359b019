#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/careful_write/private_write_names.h"
#include "cli/commands/file_examination.h"
#include "cli/commands/help_text.h"
#include "cli/commands/parameters.h"
#include "cli/commands/subcommand_list.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/session/utf8_path.h"

using client::ExplainOptions;
using client::ModuleCalls;
using hostsim::PathFromUtf8;
using hostsim::Utf8FromPath;

namespace cli {
namespace {

struct CheckCommand {
  std::vector<std::string> files;
  bool quiet = false;        // only the files that fail
  bool prefsFolder = false;  // the names lie in the preferences folder, not folders here
};

struct ToCheck {
  std::string name;
  bool emptyFolder = false;  // a folder without regular files: said so on its own line
};

// The names to check: a folder stands for the regular files in it, in the
// order of their names (a shell on Windows expands no wildcards).
std::vector<ToCheck> FilesToCheck(const std::vector<std::string>& names, bool prefsFolder) {
  std::vector<ToCheck> files;
  for (const std::string& name : names) {
    std::error_code failed;
    if (name == "-" || prefsFolder || !std::filesystem::is_directory(PathFromUtf8(name), failed)) {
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
      if (entry.is_regular_file(ignored))
        inFolder.push_back(here ? file : Utf8FromPath(entry.path()));
    }
    std::sort(inFolder.begin(), inFolder.end());
    if (inFolder.empty()) files.push_back({name, true});
    for (std::string& file : inFolder) files.push_back({std::move(file)});
  }
  return files;
}

int RunCheck(ModuleCalls& calls, const CheckCommand& command, Streams& io) {
  if (std::count(command.files.begin(), command.files.end(), "-") > 1) {
    io.err << "stashbox: standard input (-) can be checked once\n";
    return kExitUsage;
  }
  if (command.prefsFolder && std::count(command.files.begin(), command.files.end(), "-") > 0) {
    return UsageError(io.err, "--prefs-folder names a file; standard input is none");
  }
  int worst = kExitOk;
  for (const ToCheck& file : FilesToCheck(command.files, command.prefsFolder)) {
    if (file.emptyFolder) {
      if (!command.quiet) io.out << ShownName(file.name) << ": no files in the folder\n";
      continue;
    }
    const Examination e =
        ExamineFile(calls, io, file.name, ExplainOptions{}, nullptr, command.prefsFolder);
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

constexpr const char* kDetails =
    R"-(Prints "FILE: ok, SUMMARY" or "FILE: error CODE: MESSAGE (at byte N: WHAT)" for
each file, loaded through the module; a folder stands for the files in it.
Exit status 0 when all load, 1 when one does not, 2 when a file's name cannot
be a Lingo string (that file gets a line of its own and the others are checked).
)-";

}  // namespace

Subcommand CheckSubcommand() {
  using namespace parameters;
  Subcommand row{
      "check",
      "check that each FILE loads: one line per file",
      {{Parameter::Kind::kArguments, "FILE",
        "the files or folders; - reads one file from standard input", "", true, true},
       Flag("-q,--quiet", "print only the files that do not load"),
       PrefsFolder()},
      {{"stashbox check saves/*.sbx", "one line per file"},
       {"stashbox check --quiet saves", "only the files in the folder saves that do not load"}},
      Lines({kDetails, help::kPrefsFolder}),
      [](const Invocation& in, RunContext& c) {
        CheckCommand command;
        command.files = in.Texts("FILE");
        command.quiet = in.Flag("--quiet");
        command.prefsFolder = in.Flag("--prefs-folder");
        return RunCheck(c.calls, command, c.io);
      }};
  row.inputs = {"FILE"};
  return row;
}

}  // namespace cli
