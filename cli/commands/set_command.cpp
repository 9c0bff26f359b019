// set FILE PATH VALUE: replaces or adds one part of the value in a file.
#include "cli/commands/parameters.h"
#include "cli/commands/path_run.h"
#include "cli/commands/subcommand_list.h"

namespace cli {

Subcommand SetSubcommand() {
  using namespace parameters;
  Subcommand row{
      "set",
      "set the value at PATH in FILE to VALUE and save it again",
      {File(kReadsInput), Argument("PATH", kPathHelp), Argument("VALUE", kValueHelp), PrefsFolder(),
       Flag("--json", "VALUE is JSON, not value text"), PlainJsonValue()},
      {{"stashbox set prefs.sbx window.width 800", "replaces a value"},
       {"stashbox set prefs.sbx recent.3 '\"c.txt\"'", "the position after the last appends"},
       {"stashbox set prefs.sbx window.depth 24", "a missing last property is added"}},
      ChangeDetails(),
      [](const Invocation& in, RunContext& c) {
        return ChangeAtPath(c.calls, PathArguments(in, true, &c), c.io, client::PathChange::kSet);
      }};
  row.conflicts = {{"--json", "--plain-json"}};
  row.writesFileBytes = true;
  row.changesFile = true;
  return row;
}

}  // namespace cli
