// The method table that a module registers as "msgTable": the host learns
// from it which Lingo methods the module serves and their indices.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

class MethodTable {
 public:
  // Lines are separated by line feeds. The first line names the xtra
  // ("xtra NAME"); lines that are empty or begin with "--" (after leading
  // blanks) are comments; every other line declares one method, global ones
  // marked with a leading '*', and its first word is the method's name.
  // Methods are numbered from 0 in the order of their lines.
  explicit MethodTable(std::string_view text);

  // Lingo names are case-insensitive.
  std::optional<int> indexOf(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

}  // namespace hostsim
