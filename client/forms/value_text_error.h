// How the command shows value text that it cannot read.
#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

namespace client {

// Writes "stashbox: cannot read NAME: REASON", then the text and a caret
// under the character at `column` (counting characters from 1).
void ReportUnreadableValue(std::ostream& err, std::string_view name, std::string_view text,
                           size_t column, std::string_view reason);

}  // namespace client
