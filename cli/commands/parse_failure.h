// A command line that the parser refused, in the command's own words.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Error;
}  // namespace CLI

namespace cli {

// The message for the parser's error `e` on the command line `args`,
// pointing at the help of the subcommand that was given. It is read from
// the error's type and the parser's state, never from the parser's text.
std::string ParseFailureMessage(const CLI::App* app, const CLI::Error& e,
                                const std::vector<std::string>& args);

}  // namespace cli
