/*
 * Refills text greedily, word by word; the spaces and line ends already in it count only as
 * breaks.
 */
#include "cli/commands/word_wrap.h"

#include <sstream>

namespace cli {

std::string WrapWords(const std::string& text, size_t width) {
  std::string wrapped;
  size_t lineLength = 0;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // At width 10, "abcd" and "efghi" share a line: 4 + 1 + 5 is 10, not more.
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      wrapped += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      wrapped += ' ';
      ++lineLength;
    }
    wrapped += word;
    lineLength += word.size();
  }
  return wrapped;
}

}  // namespace cli
