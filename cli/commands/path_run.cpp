#include "cli/commands/path_run.h"

#include <iterator>
#include <sstream>
#include <vector>

#include "cli/careful_write/piped_file.h"
#include "cli/careful_write/safe_write.h"
#include "cli/commands/file_examination.h"
#include "cli/commands/help_text.h"
#include "cli/commands/parameters.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/forms/value_forms.h"
#include "client/forms/value_path.h"
#include "client/forms/whole_stream.h"
#include "client/session/module_calls.h"

using client::ChangedAt;
using client::ModuleCalls;
using client::ModuleFile;
using client::ModuleFileFor;
using client::ParsePath;
using client::PathChange;
using client::PathStep;
using client::PrintValue;
using client::ValueAt;
using hostsim::HeldValue;

namespace cli {
namespace {

// The value in the command's file, and the steps of its path.
class PathRun {
 public:
  PathRun(ModuleCalls& calls, const PathCommand& command, Streams& io)
      : command_(command), io_(io), calls_(calls), value_(calls.host()) {}

  // set and remove hold the file's folder locked from before the load to
  // after the save, so that no other writer's change comes in between.
  int load(bool changes) {
    if (command_.file == "-" && command_.prefsFolder) {
      return UsageError(io_.err, "--prefs-folder names a file; standard input is none");
    }
    // A mistake in PATH is found before the file is read; the steps are
    // made once the file is loaded, so that the file's own spelling of a
    // symbol wins over the step's (the host keeps the first spelling it
    // meets).
    {
      hostsim::Host scratch(hostsim::HostMode::kLean);
      std::vector<PathStep> steps;
      std::string problem;
      if (!ParsePath(scratch, command_.path, &steps, &problem)) {
        return UsageError(io_.err, "PATH '" + command_.path + "': " + problem);
      }
    }
    file_ = ModuleFileFor(command_.file, command_.prefsFolder);
    if (command_.file == "-") {
      if (const int status = input_.fillFromInput(io_); status != kExitOk) return status;
      file_ = input_.ModuleFileFor(kStandardInput);
    } else if (changes && ToOtherFile()) {
      // FILE is only read; OUT is the file written, refused or locked
      // before FILE is read.
      if (const CallResult begun = write_.Begin(ModuleFileFor(command_.output, false), false);
          !begun.ok()) {
        return Report(begun, io_.err);
      }
    } else if (changes && command_.output.empty()) {
      if (const CallResult begun = write_.Begin(file_, true); !begun.ok()) {
        return Report(begun, io_.err);
      }
    }
    // The file checked and locked, whatever its name leads to by now; with
    // -o OUT the lock is OUT's and FILE is only read.
    const ModuleFile& loaded =
        changes && command_.file != "-" && command_.output.empty() ? write_.fileToLoad() : file_;
    const CallResult read = command_.file == "-" ? LoadPiped(calls_, input_, value_)
                                                 : LoadExplained(calls_, loaded, value_);
    if (const int status = Report(read, io_.err); status != kExitOk) {
      return status;
    }
    std::string problem;
    if (!ParsePath(host(), command_.path, &steps_, &problem)) {
      return UsageError(io_.err, "PATH '" + command_.path + "': " + problem);
    }
    return kExitOk;
  }

  hostsim::Host& host() { return calls_.host(); }
  // -o OUT, not FILE, receives the changed file.
  bool ToOtherFile() const { return !command_.output.empty() && command_.output != "-"; }
  const HostValue& value() { return value_.get(); }
  const std::vector<PathStep>& steps() const { return steps_; }

  int pathProblem(const std::string& problem) {
    io_.err << "stashbox: " << ShownName(file_.shown) << ": " << problem << '\n';
    return kExitResultCode;
  }

  // Saves the changed value in the file's place, or to standard output
  // when the file came from standard input.
  int save(HeldValue& changed) {
    if (command_.file != "-" && command_.output != "-") {
      const std::string shown = ToOtherFile() ? command_.output : file_.shown;
      const CallResult written = write_.Write(
          [&](const ModuleFile& file) { return calls_.Save(file, changed.take(), shown); });
      return Report(written, io_.err);
    }
    PipedFile output;
    return Report(output.SaveToOutput(calls_, changed, io_), io_.err);
  }

 private:
  const PathCommand& command_;
  Streams& io_;
  ModuleCalls& calls_;
  PipedFile input_;
  ModuleFile file_;
  SafeWrite write_;
  HeldValue value_;
  std::vector<PathStep> steps_;
};

}  // namespace

int ChangeAtPath(ModuleCalls& calls, const PathCommand& command, Streams& io, PathChange how) {
  const bool removes = how == PathChange::kRemove;
  if (command.file == "-" && command.value == "-") {
    return UsageError(io.err, "FILE and VALUE cannot both come from standard input");
  }
  PathRun run(calls, command, io);
  hostsim::Host& host = calls.host();
  // VALUE is read once before the file, so that a mistake in it costs
  // nothing, and again into the file's host once the file is loaded, so
  // that the file's spelling of a symbol wins over VALUE's; a symbol new to
  // the file keeps the spelling VALUE gives it.
  ValueInput input = ValueInput::kValueText;
  if (!removes && !InputForm(command.json, command.plainJson, io.err, &input)) return kExitUsage;
  std::string text;
  if (!removes && command.value == "-") client::ReadWholeStream(io.in, &text);
  const auto read = [&](hostsim::Host& into, HostValue* value) {
    std::istringstream again(text);
    Streams replay{again, io.out, io.err, io.outIsTerminal, false};
    return ReadValue(into, "VALUE", command.value, input, replay, value);
  };
  if (!removes) {
    hostsim::Host scratch(hostsim::HostMode::kLean);
    HeldValue probe(scratch);
    if (!read(scratch, probe.slot())) return kExitUsage;
  }
  if (const int status = run.load(true); status != kExitOk) return status;
  HeldValue entry(host);
  if (!removes && !read(host, entry.slot())) return kExitUsage;
  HeldValue changed(host);
  std::string problem;
  if (!ChangedAt(host, run.value(), run.steps(), how, &entry.get(), changed.slot(), &problem)) {
    return run.pathProblem(problem);
  }
  return run.save(changed);
}

int GetAtPath(ModuleCalls& calls, const PathCommand& command, Streams& io) {
  PathRun run(calls, command, io);
  if (const int status = run.load(false); status != kExitOk) return status;
  HeldValue found(calls.host());
  std::string problem;
  if (!ValueAt(run.host(), run.value(), run.steps(), found.slot(), &problem)) {
    return run.pathProblem(problem);
  }
  PrintValue(run.host(), found.get(), {command.json, command.pretty, command.plainJson}, io.out);
  return kExitOk;
}

PathCommand PathArguments(const Invocation& in, bool hasValue, const RunContext* changes) {
  PathCommand command;
  if (changes != nullptr) command.output = changes->output;
  command.file = in.Text("FILE");
  command.path = in.Text("PATH");
  command.prefsFolder = in.Flag("--prefs-folder");
  if (hasValue) {
    command.value = in.Text("VALUE");
    command.json = in.Flag("--json");
    command.plainJson = in.Flag("--plain-json");
  }
  return command;
}

constexpr const char* kChangeFooter =
    R"(The file is saved again through the module, into a new file that then takes
the old one's place: when the module refuses the new value the old file stays
as it was. With FILE - the file comes from standard input and the new file
goes to standard output.
)";

std::string ChangeDetails() {
  return parameters::Lines({help::kPaths, kChangeFooter, help::kReplacing});
}

Subcommand PathChangeSubcommand(std::string name, std::string summary,
                                std::vector<Example> examples, PathChange how) {
  using namespace parameters;
  const bool hasValue = how != PathChange::kRemove;
  std::vector<Parameter> taken = {File(kReadsInput), Argument("PATH", kPathHelp)};
  if (hasValue) taken.push_back(Argument("VALUE", kValueHelp));
  taken.push_back(PrefsFolder());
  if (hasValue) {
    taken.push_back(Flag("--json", "VALUE is JSON, not value text"));
    taken.push_back(PlainJsonValue());
  }
  Subcommand row{std::move(name),
                 std::move(summary),
                 std::move(taken),
                 std::move(examples),
                 ChangeDetails(),
                 [hasValue, how](const Invocation& in, RunContext& c) {
                   return ChangeAtPath(c.calls, PathArguments(in, hasValue, &c), c.io, how);
                 }};
  if (hasValue) row.conflicts = {{"--json", "--plain-json"}};
  row.writesFileBytes = true;
  row.changesFile = true;
  return row;
}

}  // namespace cli
