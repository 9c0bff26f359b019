// insert FILE PATH VALUE: puts a value into a list in a file.
#include "cli/commands/parameters.h"
#include "cli/commands/path_run.h"
#include "cli/commands/subcommand_list.h"

namespace cli {

Subcommand InsertSubcommand() {
  using namespace parameters;
  Subcommand row{
      "insert",
      "insert VALUE into a list in FILE before the position PATH ends in, and save it again",
      {File(kReadsInput), Argument("PATH", kPathHelp), Argument("VALUE", kValueHelp), PrefsFolder(),
       Flag("--json", "VALUE is JSON, not value text"), PlainJsonValue()},
      {{"stashbox insert prefs.sbx recent.1 '\"z.txt\"'", "before the first entry"},
       {"stashbox insert prefs.sbx recent.-1 '\"y.txt\"'", "before the last entry"}},
      ChangeDetails(),
      [](const Invocation& in, RunContext& c) {
        return ChangeAtPath(c.calls, PathArguments(in, true, &c), c.io,
                            client::PathChange::kInsert);
      }};
  row.conflicts = {{"--json", "--plain-json"}};
  row.writesFileBytes = true;
  row.changesFile = true;
  return row;
}

}  // namespace cli
