// Shell completion of the command for bash and zsh, made from the table of
// subcommands: the subcommands, each one's options, the command's own
// options, the help topics, and file names where a parameter takes a file.
#pragma once

#include <string>

namespace cli {

// For bash-completion: share/bash-completion/completions/stashbox.
std::string BashCompletion();
// For zsh's fpath: share/zsh/site-functions/_stashbox.
std::string ZshCompletion();

}  // namespace cli
