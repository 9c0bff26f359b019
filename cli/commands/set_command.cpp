// set FILE PATH VALUE: replaces or adds one part of the value in a file.
#include "cli/commands/path_run.h"
#include "cli/commands/subcommand_list.h"

namespace cli {

Subcommand SetSubcommand() {
  return PathChangeSubcommand(
      "set", "set the value at PATH in FILE to VALUE and save it again",
      {{"stashbox set prefs.sbx window.width 800", "replaces a value"},
       {"stashbox set prefs.sbx recent.3 '\"c.txt\"'", "the position after the last appends"},
       {"stashbox set prefs.sbx window.depth 24", "a missing last property is added"}},
      client::PathChange::kSet);
}

}  // namespace cli
