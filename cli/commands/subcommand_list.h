// Each subcommand's row, made in the subcommand's own file with its
// parameters, help, examples and handler; cli/commands/subcommand_table.cpp
// lists them in the order --help shows them.
#pragma once

#include "cli/commands/subcommand.h"

namespace cli {

Subcommand ErrorSubcommand();
Subcommand SaveSubcommand();
Subcommand LoadSubcommand();
Subcommand ExplainSubcommand();
Subcommand CheckSubcommand();
Subcommand DiffSubcommand();
Subcommand EditSubcommand();
Subcommand GetSubcommand();
Subcommand SetSubcommand();
Subcommand InsertSubcommand();
Subcommand RemoveSubcommand();
Subcommand HelpSubcommand();

}  // namespace cli
