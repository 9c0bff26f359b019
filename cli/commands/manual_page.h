// The man page of the command, in roff (man macros), made from the table
// of subcommands and the help texts: every subcommand with its arguments,
// options and examples, the value text, the JSON form, paths, the module
// and the exit statuses.
#pragma once

#include <string>

namespace cli {

// `date` is the page's, as its footer shows it: "2027-01-03".
std::string ManualPage(const std::string& version, const std::string& date);

}  // namespace cli
