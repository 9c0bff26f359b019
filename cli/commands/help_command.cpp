// help [TOPIC]: the help of the command, of a topic or of a subcommand,
// which the command answers itself from its parser (cli/commands/command.cpp).
#include "cli/commands/subcommand_list.h"

namespace cli {

Subcommand HelpSubcommand() {
  return {"help",
          "print the help of a TOPIC (values) or of a subcommand",
          {{Parameter::Kind::kArgument, "TOPIC", "values, or a subcommand", "", false, false}},
          {{"stashbox help values", "the value text, the JSON form and paths"},
           {"stashbox help diff", "the help of diff"}},
          "",
          nullptr};
}

}  // namespace cli
