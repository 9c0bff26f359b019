// The help's formatter: an option's or a subcommand's description wrapped
// at word breaks to 80 columns, its lines under one another, where the
// parser's own formatter runs a long description on past the screen.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace cli {

class WrappingFormatter : public CLI::Formatter {
 public:
  std::string make_option_desc(const CLI::Option* option) const override;
  std::string make_subcommand(const CLI::App* sub) const override;
  // The description's lines longer than 80 columns wrapped.
  std::string make_description(const CLI::App* app) const override;
};

}  // namespace cli
