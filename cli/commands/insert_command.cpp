// insert FILE PATH VALUE: puts a value into a list in a file.
#include "cli/commands/path_run.h"
#include "cli/commands/subcommand_list.h"

namespace cli {

Subcommand InsertSubcommand() {
  return PathChangeSubcommand(
      "insert",
      "insert VALUE into a list in FILE before the position PATH ends in, and save it again",
      {{"stashbox insert prefs.sbx recent.1 '\"z.txt\"'", "before the first entry"},
       {"stashbox insert prefs.sbx recent.-1 '\"y.txt\"'", "before the last entry"}},
      client::PathChange::kInsert);
}

}  // namespace cli
