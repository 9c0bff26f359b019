// Whether the command colours what it writes: --color=WHEN, NO_COLOR and
// TERM=dumb, as other tools read them.
#pragma once

#include <optional>
#include <string>

namespace cli {

// WHEN is always, never, or auto (or empty): a terminal that is not dumb
// (TERM=dumb) and no NO_COLOR set and not empty. None for another WHEN.
std::optional<bool> ColourWanted(const std::string& when, bool outIsTerminal);

}  // namespace cli
