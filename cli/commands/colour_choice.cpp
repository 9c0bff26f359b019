/*
 * Turns the --color word into yes, no or no answer, looking at the terminal and the environment
 * only when the choice is automatic.
 */
#include "cli/commands/colour_choice.h"

#include <cstdlib>

namespace cli {
namespace {

// A variable set to nothing counts as unset.
bool SetAndNotEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<bool> ColourWanted(const std::string& when, bool outIsTerminal) {
  if (when == "always") return true;
  if (when == "never") return false;
  if (!when.empty() && when != "auto") return std::nullopt;
  const char* term = std::getenv("TERM");
  const bool dumb = term != nullptr && std::string(term) == "dumb";
  return outIsTerminal && !dumb && !SetAndNotEmpty("NO_COLOR");
}

}  // namespace cli
