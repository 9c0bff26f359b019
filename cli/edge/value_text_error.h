// How the command shows value text that it cannot read: the place as
// "line L, column C" and the one line it lies on, cut around it when long.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace cli {

struct TextPlace {
  size_t line = 1;       // from 1
  size_t column = 1;     // characters from 1 in the line
  size_t lineStart = 0;  // the byte where the line begins
};

// The place of the character at `column` (counting the text's characters
// from 1, line ends included, as the value text reader counts them).
TextPlace PlaceInText(std::string_view text, size_t column);

// The reader's reason without its "column N: ".
std::string WithoutColumn(std::string_view reason);

// Writes "stashbox: cannot read NAME: line L, column C: REASON", then that
// line (at most 72 characters of it) and a caret under the character.
void ReportUnreadableValue(std::ostream& err, std::string_view name, std::string_view text,
                           size_t column, std::string_view reason);

}  // namespace cli
