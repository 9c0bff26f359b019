// remove FILE PATH: takes one part out of the value in a file.
#include "cli/commands/path_run.h"
#include "cli/commands/subcommand_list.h"

namespace cli {

Subcommand RemoveSubcommand() {
  return PathChangeSubcommand(
      "remove", "remove the value at PATH from FILE and save it again",
      {{"stashbox remove prefs.sbx recent.1", "removes the first entry of recent"},
       {"stashbox remove prefs.sbx colour", "removes the property #colour"}},
      client::PathChange::kRemove);
}

}  // namespace cli
