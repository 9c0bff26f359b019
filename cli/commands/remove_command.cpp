// remove FILE PATH: takes one part out of the value in a file.
#include "cli/commands/parameters.h"
#include "cli/commands/path_run.h"
#include "cli/commands/subcommand_list.h"

namespace cli {

Subcommand RemoveSubcommand() {
  using namespace parameters;
  Subcommand row{"remove",
                 "remove the value at PATH from FILE and save it again",
                 {File(kReadsInput), Argument("PATH", kPathHelp), PrefsFolder()},
                 {{"stashbox remove prefs.sbx recent.1", "removes the first entry of recent"},
                  {"stashbox remove prefs.sbx colour", "removes the property #colour"}},
                 ChangeDetails(),
                 [](const Invocation& in, RunContext& c) {
                   return ChangeAtPath(c.calls, PathArguments(in, false, &c), c.io,
                                       client::PathChange::kRemove);
                 }};
  row.writesFileBytes = true;
  row.changesFile = true;
  return row;
}

}  // namespace cli
