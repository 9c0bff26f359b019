// get FILE PATH: prints one part of the value in a file.
#include "cli/commands/help_text.h"
#include "cli/commands/parameters.h"
#include "cli/commands/path_run.h"
#include "cli/commands/subcommand_list.h"

namespace cli {

// Builds the row for get. The braces fill it in order: name, summary, parameters, examples,
// details, handler; inputs and conflicts are set by name afterwards. The details are help::kPaths
// alone, so in the man page WithoutSharedSections leaves only a "See PATHS" line of them.
Subcommand GetSubcommand() {
  using namespace parameters;
  Subcommand row{"get",
                 "print the value at PATH in the value of FILE",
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
                   // The key must be spelled as the row declares it, since Invocation::Find throws
                   // logic_error for a key that is not among its slots.
                   command.json = in.Flag("--json");
                   command.pretty = in.Flag("--pretty");
                   command.plainJson = in.Flag("--plain-json");
                   return GetAtPath(c.calls, command, c.io);
                 }};
  row.inputs = {"FILE"};
  // Each of the two picks its own JSON form for the one value printed; --pretty is not in the
  // pair, so it is not barred from either.
  row.conflicts = {{"--json", "--plain-json"}};
  return row;
}

}  // namespace cli
