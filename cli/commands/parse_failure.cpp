#include "cli/commands/parse_failure.h"

#include <CLI/CLI.hpp>

#include "cli/commands/nearest_name.h"
#include "cli/commands/subcommand.h"

namespace cli {
namespace {

// "-q,--quiet": "-q" and "--quiet".
std::vector<std::string> NamesOf(const Parameter& p) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= p.names.size()) {
    const size_t comma = p.names.find(',', start);
    const size_t end = comma == std::string::npos ? p.names.size() : comma;
    names.push_back(p.names.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The options that the command line could give here: the command's own
// and those of the subcommand given.
std::vector<const Parameter*> OptionsInReach(const Subcommand* row) {
  std::vector<const Parameter*> options;
  for (const Parameter& p : CommandOptions()) options.push_back(&p);
  if (row != nullptr) {
    for (const Parameter& p : row->parameters) {
      if (p.IsOption()) options.push_back(&p);
    }
  }
  return options;
}

// The option with a value that the command line names last, bare (no
// "=VALUE" in the same word): the one whose value is missing, or the
// one given again.
const Parameter* LastValueOption(const Subcommand* row, const std::vector<std::string>& args) {
  const std::vector<const Parameter*> options = OptionsInReach(row);
  for (auto word = args.rbegin(); word != args.rend(); ++word) {
    if (*word == "--") continue;
    for (const Parameter* p : options) {
      if (p->kind != Parameter::Kind::kOption) continue;
      for (const std::string& name : NamesOf(*p)) {
        if (*word == name || word->starts_with(name + "=")) return p;
      }
    }
  }
  return nullptr;
}

// The flag that the command line gave a value, as in --json=yes.
const Parameter* FlagGivenValue(const Subcommand* row, const std::vector<std::string>& args) {
  const std::vector<const Parameter*> options = OptionsInReach(row);
  for (const std::string& word : args) {
    for (const Parameter* p : options) {
      if (p->kind != Parameter::Kind::kFlag) continue;
      for (const std::string& name : NamesOf(*p)) {
        if (word.starts_with(name + "=")) return p;
      }
    }
  }
  return nullptr;
}

// The first word of the subcommand that its command line left out.
const Parameter* MissingWord(const Subcommand& row, const CLI::App& sub) {
  for (const Parameter& p : row.parameters) {
    if (p.IsOption() || !p.required) continue;
    if (sub.get_option(p.Key())->count() == 0) return &p;
  }
  return nullptr;
}

// How many times the parser took the option, wherever it was declared.
size_t TimesGiven(const CLI::App* app, const CLI::App* sub, const Parameter& p) {
  for (const CLI::App* where : {sub, app}) {
    if (where == nullptr) continue;
    if (const CLI::Option* option = where->get_option_no_throw(p.Key())) return option->count();
  }
  return 0;
}

// "unknown subcommand lod; did you mean load? The subcommands are ..."
std::string UnknownSubcommand(const std::string& word) {
  std::vector<std::string> names;
  for (const Subcommand& s : Subcommands()) names.push_back(s.name);
  const std::optional<std::string> meant = NearestName(word, names);
  if (!meant) return "unknown subcommand " + word + "; the subcommands are " + SubcommandList();
  return "unknown subcommand " + word + "; did you mean " + *meant + "? The subcommands are " +
         SubcommandList();
}

}  // namespace

std::string ParseFailureMessage(const CLI::App* app, const CLI::Error& e,
                                const std::vector<std::string>& args) {
  const std::vector<CLI::App*> chosen = app->get_subcommands();
  const std::vector<std::string> extra = app->remaining();
  const bool extraOption = !extra.empty() && extra.front().starts_with('-');
  const CLI::App* sub = chosen.empty() ? nullptr : chosen.front();
  const Subcommand* row = sub == nullptr ? nullptr : FindSubcommand(sub->get_name());
  const std::string usage = row != nullptr ? "; usage: stashbox " + row->Usage() : std::string();
  std::string what;
  if (chosen.empty() && !extra.empty()) {
    what = extraOption ? "unknown option " + extra.front() : UnknownSubcommand(extra.front());
  } else if (chosen.empty() && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    what = "no subcommand given; the subcommands are " + SubcommandList();
  } else if (extraOption && dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    what = "unknown option " + extra.front();
  } else if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    what = "one word too many: " + (extra.empty() ? std::string("?") : extra.front()) + usage;
  } else if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    const Parameter* missing = row != nullptr ? MissingWord(*row, *sub) : nullptr;
    what =
        (missing == nullptr ? std::string("a word is missing") : missing->names + " is missing") +
        usage;
    // A value such as -inf was taken for an option.
    if (extraOption)
      what += " (" + extra.front() + " is no option; put -- before a value that begins with -)";
  } else if (const Parameter* option = LastValueOption(row, args);
             option != nullptr && dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    what = option->Key() +
           (TimesGiven(app, sub, *option) > 1 ? " was given more than once" : " needs a value");
  } else if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
    const Parameter* flag = FlagGivenValue(row, args);
    what = flag == nullptr ? "an option takes no value" : flag->Key() + " takes no value";
  } else {
    what = "the command line does not read" + usage;
  }
  const std::string help = chosen.empty() ? "stashbox" : "stashbox " + chosen.front()->get_name();
  return "stashbox: " + what + "\nRun '" + help + " --help' for more information.\n";
}

}  // namespace cli
