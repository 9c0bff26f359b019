#include "cli/commands/wrapping_formatter.h"

#include <sstream>

#include "cli/commands/word_wrap.h"

namespace cli {
namespace {

constexpr size_t kLineWidth = 80;

}  // namespace

std::string WrappingFormatter::make_option_desc(const CLI::Option* option) const {
  // The column width must not exceed 80, or the unsigned difference wraps round to a huge one.
  return WrapWords(CLI::Formatter::make_option_desc(option), kLineWidth - get_column_width());
}

std::string WrappingFormatter::make_subcommand(const CLI::App* sub) const {
  std::stringstream out;
  CLI::detail::format_help(out, sub->get_display_name(true),
                           WrapWords(sub->get_description(), kLineWidth - get_column_width()),
                           get_column_width());
  return out.str();
}

std::string WrappingFormatter::make_description(const CLI::App* app) const {
  std::string wrapped;
  std::istringstream lines(CLI::Formatter::make_description(app));
  // Taken line by line because WrapWords would run paragraphs together and lose the indentation of
  // short lines.
  for (std::string line; std::getline(lines, line);) {
    wrapped += (line.size() > kLineWidth ? WrapWords(line, kLineWidth) : line) + "\n";
  }
  return wrapped;
}

}  // namespace cli
