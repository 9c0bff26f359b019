/*
 * Loads a value through the module and prints it in the form the flags choose. The handler in the
 * row copies the parsed arguments into a LoadCommand, and RunLoad takes either the named file or
 * the bytes of standard input to the module. Both ways fill the same HeldValue and give a
 * CallResult, so reporting and printing are shared. The value goes to the output stream only after
 * a successful load; a failure goes to the error stream.
 */
#include "cli/careful_write/piped_file.h"
#include "cli/commands/file_examination.h"
#include "cli/commands/help_text.h"
#include "cli/commands/parameters.h"
#include "cli/commands/subcommand_list.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/forms/value_forms.h"
#include "client/session/module_calls.h"

using client::ModuleCalls;
using client::ModuleFile;
using client::ModuleFileFor;
using client::PrintValue;
using hostsim::HeldValue;

namespace cli {
namespace {

struct LoadCommand {
  // "-" stands for standard input.
  std::string file;
  bool prefsFolder = false;
  bool json = false;
  bool pretty = false;
  bool plainJson = false;
};

// loadPropsFromDisk(FILE[, options]): prints the value.
int RunLoad(ModuleCalls& calls, const LoadCommand& command, Streams& io) {
  // Checked before any input is read, so the usage error does not first wait for a pipe to end.
  if (command.file == "-" && command.prefsFolder) {
    return UsageError(io.err, "--prefs-folder names a file; standard input is none");
  }
  PipedFile piped;
  HeldValue value(calls.host());
  if (command.file == "-") {
    // A failure to take in standard input ends the command with that status, before the module is
    // asked to load.
    if (const int status = piped.fillFromInput(io); status != kExitOk) return status;
  }
  const CallResult loaded =
      command.file == "-"
          ? LoadPiped(calls, piped, value)
          : LoadExplained(calls, ModuleFileFor(command.file, command.prefsFolder), value);
  // Success is judged by the call's result, not by the value: a file that holds the integer 9002
  // loads well and prints 9002, though the same number could be a result code.
  if (!loaded.ok()) return Report(loaded, io.err);
  // The braces fill the options by position: json, pretty, plainJson. All three are bools, so a
  // swapped pair would still compile and print the wrong form.
  PrintValue(calls.host(), value.get(), {command.json, command.pretty, command.plainJson}, io.out);
  return kExitOk;
}

// Unindented and without a heading, so the man page sets it as plain text ahead of the reference
// to the preferences folder section.
constexpr const char* kDetails =
    R"(Prints the value as value text on one line. A failed load and a file that holds
an integer both answer an integer in Lingo; the command, being the host, sees
which it was (the module makes a failure's code after it has given the file
back) and prints a stored integer as the value, even one such as 9002.
)";

}  // namespace

Subcommand LoadSubcommand() {
  using namespace parameters;
  Subcommand row{
      "load",
      "load the value in FILE and print it: loadPropsFromDisk(FILE[, options])",
      {File(kReadsInput), PrefsFolder(), Flag("--json", "print the value as JSON"),
       Flag("--plain-json",
            "print the value as plain JSON for jq: property lists as objects, symbols as "
            "names; not lossless"),
       Flag("--pretty", "print one entry per line, nested lists indented")},
      {{"stashbox load settings.sbx", "prints [#level: 3, #name: \"Ada\"]"},
       {"stashbox load settings.sbx --pretty", "prints one entry per line"},
       {"stashbox load settings.sbx --json", "prints the JSON form"},
       {"stashbox load settings.sbx --plain-json | jq .level", "a setting through jq"}},
      Lines({kDetails, help::kPrefsFolder}),
      [](const Invocation& in, RunContext& c) {
        LoadCommand command;
        // These keys must match the names declared in the row above, as handlers look parameters
        // up by them.
        command.file = in.Text("FILE");
        command.prefsFolder = in.Flag("--prefs-folder");
        command.json = in.Flag("--json");
        command.pretty = in.Flag("--pretty");
        command.plainJson = in.Flag("--plain-json");
        return RunLoad(c.calls, command, c.io);
      }};
  row.inputs = {"FILE"};
  row.conflicts = {{"--json", "--plain-json"}};
  return row;
}

}  // namespace cli
