#include "client/forms/value_text_error.h"

#include <algorithm>
#include <string>

namespace client {
namespace {

// A tab, a line end or another control byte would move the caret off its
// place or not show.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
  return line;
}

}  // namespace

void ReportUnreadableValue(std::ostream& err, std::string_view name, std::string_view text,
                           size_t column, std::string_view reason) {
  err << "stashbox: cannot read " << name << ": " << reason << "\n  " << OneLine(text) << "\n  "
      << std::string(column > 0 ? column - 1 : 0, ' ') << "^\n";
}

}  // namespace client
