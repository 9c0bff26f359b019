/*
 * Turns the words of the save command line into one save call on the module and sends the result
 * to a file or to standard output. The row's handler copies the parsed words into a SaveCommand,
 * and RunSave builds the name, value and options from it in the calls' host, so that a mistake in
 * them ends the command before anything is saved. A named file is then written through SafeWrite,
 * while FILE - goes through a PipedFile, either in memory or by way of a file whose bytes are
 * copied out.
 */
#include "cli/careful_write/piped_file.h"
#include "cli/careful_write/safe_write.h"
#include "cli/commands/help_text.h"
#include "cli/commands/parameters.h"
#include "cli/commands/subcommand_list.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/forms/value_forms.h"
#include "client/session/module_calls.h"

using client::AddPrefsFolderEntry;
using client::AddProperty;
using client::ModuleCalls;
using client::ModuleFile;
using client::ModuleFileFor;
using hostsim::HeldArguments;
using hostsim::HeldValue;

namespace cli {
namespace {

struct SaveCommand {
  std::string file;
  std::string value;
  bool prefsFolder = false;
  // Presence is kept apart from the text because it alone decides whether the entry is added,
  // whatever the text holds.
  bool hasType = false;
  std::string type;
  bool hasCreator = false;
  std::string creator;
  bool json = false;
  bool plainJson = false;  // VALUE is ordinary JSON
};

// [#prefsFolder: 1, #type: "TYPE", #creator: "CREATOR"], with the entries
// whose flags were given.
bool OptionsArgument(hostsim::Host& host, const SaveCommand& command, HostValue* options,
                     std::ostream& err) {
  // The list is built here first and handed over at the end, so a refused --type or --creator
  // leaves *options untouched.
  HeldValue list(host);
  host.lists()->NewPropertyList(list.slot());
  if (command.prefsFolder) AddPrefsFolderEntry(host, list.get());
  if (command.hasType) {
    HeldValue type(host);
    if (!StringArgument(host, "--type", command.type, type.slot(), err)) return false;
    AddProperty(host, list.get(), "type", type.get());
  }
  if (command.hasCreator) {
    HeldValue creator(host);
    if (!StringArgument(host, "--creator", command.creator, creator.slot(), err)) return false;
    AddProperty(host, list.get(), "creator", creator.get());
  }
  *options = list.take();
  return true;
}

// savePropsToDisk(FILE, VALUE[, options]).
int RunSave(ModuleCalls& calls, const SaveCommand& command, Streams& io) {
  const bool toStdout = command.file == "-";
  if (toStdout && command.prefsFolder) {
    return UsageError(io.err, "--prefs-folder names a file; standard output is none");
  }
  hostsim::Host& host = calls.host();
  PipedFile piped;
  ModuleFile file = ModuleFileFor(command.file, command.prefsFolder);
  // When the pipe is not in memory, the module saves into the file that MakeEmpty made, and
  // copyToOutput passes its bytes on afterwards.
  if (toStdout && !piped.inMemory()) {
    if (CallResult made = piped.MakeEmpty(); !made.ok()) return Report(made, io.err);
    file = piped.ModuleFileFor(kStandardOutput);
  } else if (toStdout) {
    file = {kStandardOutput, false, kStandardOutput};
  }
  HeldValue name(host), value(host), options(host), privateOptions(host);
  // This has to follow the pipe cases above, which may have replaced file: the name must be that
  // of the file the module will write.
  if (!FileNameArgument(host, file.name, name.slot(), io.err)) return kExitUsage;
  ValueInput input = ValueInput::kValueText;
  if (!InputForm(command.json, command.plainJson, io.err, &input)) return kExitUsage;
  // VALUE may be - even when FILE is -, since here one is standard input and the other standard
  // output.
  if (!ReadValue(host, "VALUE", command.value, input, io, value.slot())) return kExitUsage;
  // Without an option flag the call has two arguments, as a script that
  // gives no options makes it.
  const bool hasOptions = command.prefsFolder || command.hasType || command.hasCreator;
  if (hasOptions && !OptionsArgument(host, command, options.slot(), io.err)) return kExitUsage;
  // A private name beside the file, in its folder, takes the options
  // without #prefsFolder.
  SaveCommand others = command;
  others.prefsFolder = false;
  // With --prefs-folder alone no entry is left, so the call under a private name has two
  // arguments; with --prefs-folder --type TEXT it keeps a list of #type only.
  const bool hasPrivateOptions = others.hasType || others.hasCreator;
  if (hasPrivateOptions && !OptionsArgument(host, others, privateOptions.slot(), io.err)) {
    return kExitUsage;
  }
  // SafeWrite passes in the file to write, and its name decides between the two sets of arguments.
  // Both branches take value out of its holder, so one command can run this only once.
  const auto saveAs = [&](const ModuleFile& saved) -> CallResult {
    HeldArguments args(host);
    if (saved.name == file.name) {
      args.add(name.take());
      args.add(value.take());
      if (hasOptions) args.add(options.take());
      return calls.Save(args, file.shown);
    }
    HostValue argument = kVoidValue;
    // This overload returns its failure instead of printing it, so the failure travels back as
    // saveAs's result and is reported by the caller.
    if (CallResult named = client::FileNameArgument(host, saved.name, &argument); !named.ok()) {
      return named;
    }
    args.add(argument);
    args.add(value.take());
    if (hasPrivateOptions) args.add(privateOptions.take());
    return calls.Save(args, file.shown);
  };
  if (toStdout && piped.inMemory()) {
    return Report(piped.SaveToOutput(calls, value, io, hasOptions ? &options.get() : nullptr),
                  io.err);
  }
  if (toStdout) {
    // Here saveAs gets file itself, so the names match and the first branch runs with the full
    // options.
    if (CallResult saved = saveAs(file); !saved.ok()) return Report(saved, io.err);
    return piped.copyToOutput(io) ? kExitOk : kExitModuleFault;
  }
  SafeWrite write;
  // Begin comes first, and when it fails Write is skipped and its failure is what gets reported.
  // The false matches the -o OUT case of set and remove, where the file written is not the one
  // loaded.
  CallResult written = write.Begin(file, false);
  if (written.ok()) written = write.Write(saveAs);
  return Report(written, io.err);
}

constexpr const char* kDetails =
    R"(The options argument is a property list of the entries whose flags are given:
#prefsFolder: 1, #type: "TYPE", #creator: "CREATOR". Without a flag the call has
two arguments. Prints nothing on success; with FILE - the file's bytes go to
standard output. A refused value: 5002 says which limit of the file it breaks.
Where a host deletes and recreates FILE, the command replaces it in one step.
)";

}  // namespace

Subcommand SaveSubcommand() {
  using namespace parameters;
  Subcommand row{
      "save",
      "save VALUE to FILE: savePropsToDisk(FILE, VALUE[, options])",
      {File("writes the file to standard output"), Argument("VALUE", kValueHelp), PrefsFolder(),
       Flag("--json", "VALUE is JSON, not value text"), PlainJsonValue(),
       Option("--type", "TEXT", "#type: \"TEXT\", the Mac file type, which the module ignores"),
       Option("--creator", "TEXT",
              "#creator: \"TEXT\", the Mac file creator, which the module ignores")},
      {{"stashbox save settings.sbx '[#level: 3, #name: \"Ada\"]'", "saves a property list"},
       {"stashbox save settings.sbx '[#level: 3]' --prefs-folder",
        "saves it in the preferences folder"},
       {"stashbox save copy.sbx - --json < value.json",
        "saves the JSON form read from standard input"},
       {"stashbox load s.sbx --plain-json | jq '.level = 4' | stashbox save s.sbx - --plain-json",
        "a change made by jq saved back"}},
      Lines({kDetails, help::kReplacing, help::kPrefsFolder}),
      [](const Invocation& in, RunContext& c) {
        SaveCommand command;
        command.file = in.Text("FILE");
        command.value = in.Text("VALUE");
        command.prefsFolder = in.Flag("--prefs-folder");
        command.json = in.Flag("--json");
        command.plainJson = in.Flag("--plain-json");
        command.hasType = in.Given("--type");
        command.type = in.Text("--type");
        command.hasCreator = in.Given("--creator");
        command.creator = in.Text("--creator");
        return RunSave(c.calls, command, c.io);
      }};
  row.conflicts = {{"--json", "--plain-json"}};
  // As changesFile stays false, OutputRouting keeps the bytes of "save - VALUE -o OUT" and writes
  // them to OUT after the run; without -o they count as file bytes on standard output.
  row.writesFileBytes = true;
  return row;
}

}  // namespace cli
