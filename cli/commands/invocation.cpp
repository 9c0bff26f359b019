#include <stdexcept>

#include "cli/commands/subcommand.h"

namespace cli {

std::string Parameter::Key() const {
  const size_t comma = names.rfind(',');
  return comma == std::string::npos ? names : names.substr(comma + 1);
}

const Invocation::Slot& Invocation::Find(const std::string& key) const {
  const auto found = slots_.find(key);
  // A handler asking for a parameter its row does not declare is a fault
  // of the table, never of the command line.
  if (found == slots_.end()) throw std::logic_error("no parameter " + key + " in the table");
  return found->second;
}

std::string Subcommand::Usage() const {
  std::string usage = name + " [OPTIONS]";  // --help at least
  for (const Parameter& p : parameters) {
    if (p.IsOption()) continue;
    const std::string word = p.kind == Parameter::Kind::kArguments ? p.names + "..." : p.names;
    usage += " " + (p.required ? word : "[" + word + "]");
  }
  return usage;
}

const Subcommand* FindSubcommand(const std::string& name) {
  for (const Subcommand& s : Subcommands()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::string SubcommandList() {
  const std::vector<Subcommand>& all = Subcommands();
  std::string list;
  for (size_t i = 0; i < all.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == all.size() ? " and " : ", ") + all[i].name;
  }
  return list;
}

}  // namespace cli
