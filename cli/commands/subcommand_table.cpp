// The rows of the subcommand table (cli/commands/subcommand.h). Each row turns the
// parsed words into its handler's command and runs it.
#include <charconv>
#include <system_error>

#include "cli/commands/commands.h"
#include "cli/commands/help_text.h"
#include "cli/edge/value_arguments.h"
#include "cli/commands/subcommand.h"

namespace cli {
namespace {

using Kind = Parameter::Kind;

Parameter File(const std::string& pipe) {
  return {Kind::kArgument, "FILE", "the file name, at most 255 Windows-1252 bytes; - " + pipe, "",
          true, true};
}

Parameter Argument(const std::string& name, const std::string& help, bool files = false) {
  return {Kind::kArgument, name, help, "", true, files};
}

Parameter Flag(const std::string& names, const std::string& help) {
  return {Kind::kFlag, names, help, "", false, false};
}

Parameter Option(const std::string& names, const std::string& valueName, const std::string& help,
                 bool files = false) {
  return {Kind::kOption, names, help, valueName, false, files};
}

Parameter PrefsFolder() {
  return Flag("--prefs-folder", "options [#prefsFolder: 1], the file lies in the preferences folder");
}

const char* const kReadsInput = "reads the file from standard input";
const char* const kValueHelp = "the value text; - reads it from standard input";
const char* const kPathHelp = "steps joined by dots: window.size, recent.2, recent.-1, [7]";

std::string Lines(std::initializer_list<const char*> parts) {
  std::string text;
  for (const char* part : parts) text += (text.empty() ? "" : "\n") + std::string(part);
  return text;
}

PathCommand PathArguments(const Invocation& in, bool hasValue, const RunContext* changes = nullptr) {
  PathCommand command;
  if (changes != nullptr) command.output = changes->output;
  command.file = in.Text("FILE");
  command.path = in.Text("PATH");
  command.prefsFolder = in.Flag("--prefs-folder");
  if (hasValue) {
    command.value = in.Text("VALUE");
    command.json = in.Flag("--json");
  }
  return command;
}

std::vector<Subcommand> MakeTable() {
  std::vector<Subcommand> table;
  table.push_back(
      {"error",
       help::kError,
       {Argument("CODE", "the result code, a 32-bit integer")},
       {{"stashbox error 5002", "prints: could not convert from Lingo value"}},
       "",
       [](const Invocation& in, RunContext& c) {
         return RunError(c.calls, ErrorCommand{in.Text("CODE")}, c.io);
       }});
  table.push_back(
      {"save",
       help::kSave,
       {File("writes the file to standard output"), Argument("VALUE", kValueHelp), PrefsFolder(),
        Flag("--json", "VALUE is JSON, not value text"),
        Option("--type", "TEXT", "#type: \"TEXT\", the Mac file type, which the module ignores"),
        Option("--creator", "TEXT",
               "#creator: \"TEXT\", the Mac file creator, which the module ignores")},
       {{"stashbox save settings.sbx '[#level: 3, #name: \"Ada\"]'", "saves a property list"},
        {"stashbox save settings.sbx '[#level: 3]' --prefs-folder",
         "saves it in the preferences folder"},
        {"stashbox save copy.sbx - --json < value.json", "saves the JSON form read from standard input"}},
       Lines({help::kSaveFooter, help::kReplacing, help::kPrefsFolder}),
       [](const Invocation& in, RunContext& c) {
         SaveCommand command;
         command.file = in.Text("FILE");
         command.value = in.Text("VALUE");
         command.prefsFolder = in.Flag("--prefs-folder");
         command.json = in.Flag("--json");
         command.hasType = in.Given("--type");
         command.type = in.Text("--type");
         command.hasCreator = in.Given("--creator");
         command.creator = in.Text("--creator");
         return RunSave(c.calls, command, c.io);
       },
       true});
  table.push_back(
      {"load",
       help::kLoad,
       {File(kReadsInput), PrefsFolder(), Flag("--json", "print the value as JSON"),
        Flag("--plain-json",
             "print the value as plain JSON for jq: property lists as objects, symbols as "
             "names; not lossless"),
        Flag("--pretty", "print one entry per line, nested lists indented")},
       {{"stashbox load settings.sbx", "prints [#level: 3, #name: \"Ada\"]"},
        {"stashbox load settings.sbx --pretty", "prints one entry per line"},
        {"stashbox load settings.sbx --json", "prints the JSON form"},
        {"stashbox load settings.sbx --plain-json | jq .level", "a setting through jq"}},
       Lines({help::kLoadFooter, help::kPrefsFolder}),
       [](const Invocation& in, RunContext& c) {
         LoadCommand command;
         command.file = in.Text("FILE");
         command.prefsFolder = in.Flag("--prefs-folder");
         command.json = in.Flag("--json");
         command.pretty = in.Flag("--pretty");
         command.plainJson = in.Flag("--plain-json");
         return RunLoad(c.calls, command, c.io);
       },
       false,
       {"FILE"}});
  table.push_back(
      {"explain",
       help::kExplain,
       {File(kReadsInput), Flag("--full", "show long payloads whole, not their ends"),
        Option("--depth", "N", "show each list nested deeper than N on one line")},
       {{"stashbox explain settings.sbx", "one line per field: offset, bytes, meaning"},
        {"head -c 40 settings.sbx | stashbox explain -",
         "explains a damaged file: every byte, then the damage"}},
       help::kExplainFooter,
       [](const Invocation& in, RunContext& c) {
         ExplainCommand command;
         command.file = in.Text("FILE");
         command.full = in.Flag("--full");
         if (in.Given("--depth")) {
           const std::string depth = in.Text("--depth");
           const auto read =
               std::from_chars(depth.data(), depth.data() + depth.size(), command.depth);
           if (read.ec != std::errc() || read.ptr != depth.data() + depth.size()) {
             return UsageError(c.io.err, "--depth takes a number of levels, not '" + depth + "'");
           }
         }
         return RunExplain(c.calls, command, c.io);
       },
       false,
       {"FILE"}});
  table.push_back(
      {"check",
       help::kCheck,
       {{Kind::kArguments, "FILE", "the files or folders; - reads one file from standard input", "",
         true, true},
        Flag("-q,--quiet", "print only the files that do not load")},
       {{"stashbox check saves/*.sbx", "one line per file"},
        {"stashbox check --quiet saves", "only the files in the folder saves that do not load"}},
       help::kCheckFooter,
       [](const Invocation& in, RunContext& c) {
         CheckCommand command;
         command.files = in.Texts("FILE");
         command.quiet = in.Flag("--quiet");
         return RunCheck(c.calls, command, c.io);
       },
       false,
       {"FILE"}});
  table.push_back(
      {"diff",
       help::kDiff,
       {Argument("A", "the first file; - reads it from standard input", true),
        Argument("B", "the second file; - reads it from standard input", true),
        Flag("--json", "print the differences as a JSON array"),
        Flag("-q,--quiet", "print nothing; the exit status tells whether they differ")},
       {{"stashbox diff old.sbx new.sbx", "window.width: 640 -> 800, one line per difference"},
        {"stashbox diff old.sbx new.sbx --json", "the differences as a JSON array"}},
       help::kDiffFooter,
       [](const Invocation& in, RunContext& c) {
         DiffCommand command{in.Text("A"), in.Text("B"), in.Flag("--json"), in.Flag("--quiet")};
         return RunDiff(c.calls, command, c.io);
       },
       false,
       {"A", "B"}});
  table.push_back(
      {"edit",
       help::kEdit,
       {File("is refused: the edited value goes back into the file"), PrefsFolder()},
       {{"stashbox edit settings.sbx", "the value in $VISUAL or $EDITOR"},
        {"EDITOR=nano stashbox edit settings.sbx", "in nano"}},
       Lines({help::kEditFooter, help::kReplacing, help::kPrefsFolder}),
       [](const Invocation& in, RunContext& c) {
         EditCommand command{in.Text("FILE"), in.Flag("--prefs-folder"), c.output};
         return RunEdit(c.calls, command, c.io);
       },
       false,
       {},
       true});
  table.push_back(
      {"get",
       help::kGet,
       {File(kReadsInput), Argument("PATH", kPathHelp), PrefsFolder(),
        Flag("--json", "print the value as JSON"),
        Flag("--plain-json", "print the value as plain JSON for jq, as load does"),
        Flag("--pretty", "print one entry per line, nested lists indented")},
       {{"stashbox get prefs.sbx window.width", "prints 640"},
        {"stashbox get prefs.sbx recent.-1", "the last entry of the list recent"},
        {"stashbox get prefs.sbx '[7]'", "the property whose key is the integer 7"}},
       help::kPaths,
       [](const Invocation& in, RunContext& c) {
         PathCommand command = PathArguments(in, false);
         command.json = in.Flag("--json");
         command.pretty = in.Flag("--pretty");
         command.plainJson = in.Flag("--plain-json");
         return RunGet(c.calls, command, c.io);
       },
       false,
       {"FILE"}});
  const std::string changeDetails =
      Lines({help::kPaths, help::kChangeFooter, help::kReplacing});
  const Parameter valueWord = Argument("VALUE", kValueHelp);
  const Parameter jsonValue = Flag("--json", "VALUE is JSON, not value text");
  table.push_back(
      {"set",
       help::kSet,
       {File(kReadsInput), Argument("PATH", kPathHelp), valueWord, PrefsFolder(), jsonValue},
       {{"stashbox set prefs.sbx window.width 800", "replaces a value"},
        {"stashbox set prefs.sbx recent.3 '\"c.txt\"'", "the position after the last appends"},
        {"stashbox set prefs.sbx window.depth 24", "a missing last property is added"}},
       changeDetails,
       [](const Invocation& in, RunContext& c) {
         return RunSet(c.calls, PathArguments(in, true, &c), c.io);
       },
       true,
       {},
       true});
  table.push_back(
      {"insert",
       help::kInsert,
       {File(kReadsInput), Argument("PATH", kPathHelp), valueWord, PrefsFolder(), jsonValue},
       {{"stashbox insert prefs.sbx recent.1 '\"z.txt\"'", "before the first entry"},
        {"stashbox insert prefs.sbx recent.-1 '\"y.txt\"'", "before the last entry"}},
       changeDetails,
       [](const Invocation& in, RunContext& c) {
         return RunInsert(c.calls, PathArguments(in, true, &c), c.io);
       },
       true,
       {},
       true});
  table.push_back(
      {"remove",
       help::kRemove,
       {File(kReadsInput), Argument("PATH", kPathHelp), PrefsFolder()},
       {{"stashbox remove prefs.sbx recent.1", "removes the first entry of recent"},
        {"stashbox remove prefs.sbx colour", "removes the property #colour"}},
       changeDetails,
       [](const Invocation& in, RunContext& c) {
         return RunRemove(c.calls, PathArguments(in, false, &c), c.io);
       },
       true,
       {},
       true});
  table.push_back({"help",
                   help::kHelp,
                   {{Kind::kArgument, "TOPIC", "values, or a subcommand", "", false, false}},
                   {{"stashbox help values", "the value text, the JSON form and paths"},
                    {"stashbox help diff", "the help of diff"}},
                   "",
                   nullptr});
  return table;
}

}  // namespace

const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> table = MakeTable();
  return table;
}

const std::vector<Parameter>& CommandOptions() {
  static const std::vector<Parameter> options = {
      Option("--module", "PATH", "load the module from the file PATH", true),
      Option("-o,--output", "OUT",
             "write the output to OUT instead of standard output, replacing it as set does; "
             "set, insert, remove and edit write the changed file there and leave FILE",
             true),
      Flag("--force", "write a file's bytes to standard output even when it is a terminal"),
      Flag("--version", "print the version and exit"),
      Flag("-h,--help", "print this help and exit"),
  };
  return options;
}

const std::vector<Example>& CommandExamples() {
  static const std::vector<Example> examples = {
      {"stashbox save settings.sbx '[#level: 3, #name: \"Ada\"]'", "saves a property list"},
      {"stashbox load settings.sbx --pretty", "prints it, one entry per line"},
      {"stashbox explain settings.sbx", "shows every field of the file"},
      {"stashbox check saves/*.sbx", "checks that each file loads"},
      {"stashbox set settings.sbx level 4", "changes one setting"},
      {"stashbox diff old.sbx settings.sbx", "shows what changed"},
      {"stashbox load settings.sbx --json | stashbox save copy.sbx - --json",
       "copies the value through its JSON form"},
  };
  return examples;
}

}  // namespace cli
