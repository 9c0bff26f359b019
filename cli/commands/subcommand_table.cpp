// The table of subcommands (cli/commands/subcommand.h): each row is made in
// its subcommand's file, and listed here in the order --help shows them;
// the command's own options and examples beside them.
#include "cli/commands/parameters.h"
#include "cli/commands/subcommand_list.h"

namespace cli {

// Made on the first call and kept until the program ends, so a reference to the table or a pointer
// to one of its rows stays valid between calls. Built on first use, the table doesn't depend on
// the order in which other source files initialise their statics.
const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> table = {
      ErrorSubcommand(), SaveSubcommand(),   LoadSubcommand(),   ExplainSubcommand(),
      CheckSubcommand(), DiffSubcommand(),   EditSubcommand(),   GetSubcommand(),
      SetSubcommand(),   InsertSubcommand(), RemoveSubcommand(), HelpSubcommand(),
  };
  return table;
}

// Where an option has two names the long one stands last, because Parameter::Key() is the last of
// them: turning "-o,--output" round would change the name it is looked up by.
const std::vector<Parameter>& CommandOptions() {
  using namespace parameters;
  static const std::vector<Parameter> options = {
      Option("--module", "PATH", "load the module from the file PATH", true),
      Option("-o,--output", "OUT",
             "write the output to OUT instead of standard output, replacing it as set does; "
             "set, insert, remove and edit write the changed file there and leave FILE",
             true),
      Flag("--force", "write a file's bytes to standard output even when it is a terminal"),
      Option("--color", "WHEN",
             "colour diff's output: auto (on a terminal, the default), always or never"),
      Flag("--version", "print the version and exit"),
      Flag("-h,--help", "print this help and exit"),
  };
  return options;
}

const std::vector<Example>& CommandExamples() {
  // Written as typed in a shell: single quotes keep a value's brackets, spaces and double quotes
  // in one word. In the last, both sides of the pipe need --json, so that save reads from standard
  // input the form that load printed.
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
