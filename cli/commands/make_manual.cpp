// Writes the command's man page or a shell completion to standard output,
// for the build to install:  stashbox_manual man|bash|zsh
#include <iostream>
#include <string>

#include "cli/commands/completion_scripts.h"
#include "cli/commands/manual_page.h"

int main(int argc, char** argv) {
  const std::string what = argc == 2 ? argv[1] : "";
  if (what == "man") {
    std::cout << cli::ManualPage(SBX_VERSION, SBX_MANUAL_DATE);
  } else if (what == "bash") {
    std::cout << cli::BashCompletion();
  } else if (what == "zsh") {
    std::cout << cli::ZshCompletion();
  } else {
    std::cerr << "usage: stashbox_manual man|bash|zsh\n";
    return 2;
  }
  return std::cout.flush() ? 0 : 3;
}
