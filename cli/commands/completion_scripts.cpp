/*
 * Writes the bash and zsh completion scripts as text, from the same table of subcommands and
 * options that the command's parser is built from, so an option added there is completed without a
 * change here. For bash, the table becomes word lists and case patterns set into a fixed script
 * that finds the subcommand by itself. For zsh, each parameter becomes a spec for _arguments,
 * which reads the command line. Option names go into both scripts unescaped, so they must hold no
 * quotes or spaces.
 */
#include "cli/commands/completion_scripts.h"

#include <sstream>
#include <vector>

#include "cli/commands/subcommand.h"

namespace cli {
namespace {

// Splits at the commas: "-q,--quiet" gives -q and --quiet. Spaces are not trimmed, so the table
// must write the names without them.
std::vector<std::string> NamesOf(const Parameter& p) {
  std::vector<std::string> names;
  std::istringstream in(p.names);
  for (std::string name; std::getline(in, name, ',');) names.push_back(name);
  return names;
}

std::string OptionWords(const std::vector<Parameter>& parameters) {
  std::string words;
  for (const Parameter& p : parameters) {
    // Positional parameters are left out: a name such as FILE labels a value and is not a word to
    // type.
    if (!p.IsOption()) continue;
    for (const std::string& name : NamesOf(p)) words += (words.empty() ? "" : " ") + name;
  }
  return words;
}

// The options whose next word is their value, as a bash case pattern.
std::string ValueOptions(bool files) {
  std::string pattern;
  auto add = [&](const std::vector<Parameter>& parameters) {
    for (const Parameter& p : parameters) {
      if (p.kind != Parameter::Kind::kOption || p.completesFiles != files) continue;
      for (const std::string& name : NamesOf(p)) {
        // Several subcommands can share an option, and one entry is enough. The bar belongs to the
        // search so that a longer name does not hide a shorter one: --out| is not found in
        // --output|.
        if (pattern.find(name + "|") == std::string::npos) pattern += name + "|";
      }
    }
  };
  add(CommandOptions());
  for (const Subcommand& row : Subcommands()) add(row.parameters);
  // Each name brought its own bar, and a trailing one would leave an empty alternative that bash
  // rejects. The test is needed because pop_back on an empty string is undefined.
  if (!pattern.empty()) pattern.pop_back();
  return pattern;
}

// Text inside single quotes for zsh, with the characters that _arguments
// and _describe read specially escaped.
std::string ZshText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting opened again: file's becomes file'\''s.
    if (c == '\'') {
      out += "'\\''";
    } else if (c == '[' || c == ']' || c == ':' || c == '\\') {
      // A colon separates the fields of a spec and brackets enclose its help, so a bare one would
      // end the text early.
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

std::string ZshSpecs(const std::vector<Parameter>& parameters) {
  std::string specs;
  int position = 0;
  for (const Parameter& p : parameters) {
    const std::string help = ZshText(p.help);
    if (!p.IsOption()) {
      const std::string action = p.completesFiles ? "_files" : " ";
      // The star takes all the remaining words and so needs no number; the other arguments are
      // counted from 1 in the order of the table.
      if (p.kind == Parameter::Kind::kArguments) {
        specs += "    '*:" + ZshText(p.names) + ":" + action + "' \\\n";
      } else {
        specs += "    '" + std::string(p.required ? "" : ":") + std::to_string(++position) + ":" +
                 ZshText(p.names) + ":" + action + "' \\\n";
      }
      continue;
    }
    const std::vector<std::string> names = NamesOf(p);
    // Only an option with a value gets this part, which makes zsh treat the next word as that
    // value; a flag's spec ends after its help.
    const std::string value =
        p.kind == Parameter::Kind::kOption
            ? ":" + ZshText(p.valueName) + ":" + (p.completesFiles ? "_files" : " ")
            : "";
    // An option with two names gets one spec for each, and both carry the whole group: (-q
    // --quiet)-q and (-q --quiet)--quiet. Once either is typed, zsh offers neither again.
    std::string exclusive;
    if (names.size() > 1) {
      exclusive = "(";
      for (const std::string& n : names) exclusive += (exclusive.size() > 1 ? " " : "") + n;
      exclusive += ")";
    }
    for (const std::string& name : names) {
      specs += "    '" + exclusive + name + "[" + help + "]" + value + "' \\\n";
    }
  }
  return specs;
}

}  // namespace

// File names as the word typed so far names them: the word's quotes and
// backslashes taken off by hand (compgen -f takes the word literally, and
// eval would run what the word holds), one name a line, so that names with
// spaces, quotes or any letters complete; -o filenames quotes them back.
constexpr const char* kBashFiles = R"BASH(_stashbox_dequote() {
  local in=$1 out= c q= i
  for ((i = 0; i < ${#in}; i++)); do
    c=${in:i:1}
    if [[ $q == "'" ]]; then
      if [[ $c == "'" ]]; then q=; else out+=$c; fi
    elif [[ $c == '\' ]]; then
      ((i++))
      out+=${in:i:1}
    elif [[ -n $q ]]; then
      if [[ $c == "$q" ]]; then q=; else out+=$c; fi
    elif [[ $c == "'" || $c == '"' ]]; then
      q=$c
    else
      out+=$c
    fi
  done
  printf '%s' "$out"
}
_stashbox_files() {
  local word
  word=$(_stashbox_dequote "$cur")
  mapfile -t COMPREPLY < <(compgen -f -- "$word")
}
)BASH";

std::string BashCompletion() {
  std::string subcommands, cases;
  for (const Subcommand& row : Subcommands()) {
    subcommands += (subcommands.empty() ? "" : " ") + row.name;
    // One case branch a subcommand; that of check begins check) options='-q --quiet.
    cases += "    " + row.name + ") options='" + OptionWords(row.parameters) + "' ;;\n";
  }
  // Both stand as case patterns in the script, so each must name at least one option: an empty
  // pattern is a syntax error that would stop the whole script from loading.
  const std::string fileOptions = ValueOptions(true), textOptions = ValueOptions(false);
  // The loop looks only at the words before the cursor and steps over option values, so that in
  // "--module M check" the subcommand is check and not M. The previous word is tested before the
  // subcommand's own options, since a value may be due there.
  return "# bash completion of stashbox, made from its table of subcommands.\n" +
         std::string(kBashFiles) +
         "_stashbox() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local subcommands='" +
         subcommands +
         "'\n"
         "  local common='" +
         OptionWords(CommandOptions()) +
         "'\n"
         "  local sub= i word options ended=\n"
         // A -- ends the options, before the subcommand or after it: the
         // next word is the subcommand, or the rest are its files and values.
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    if [[ -n $ended ]]; then\n"
         "      [[ -z $sub ]] && sub=$word && ended=\n"
         "      continue\n"
         "    fi\n"
         "    case $word in\n"
         "      --) ended=1 ;;\n"
         "      " +
         fileOptions + "|" + textOptions +
         ") ((i++)) ;;\n"
         "      -*) ;;\n"
         "      *) [[ -z $sub ]] && sub=$word ;;\n"
         "    esac\n"
         "  done\n"
         "  if [[ -n $ended ]]; then\n"
         "    if [[ -z $sub ]]; then\n"
         "      COMPREPLY=($(compgen -W \"$subcommands\" -- \"$cur\"))\n"
         "    elif [[ $sub == help ]]; then\n"
         "      COMPREPLY=($(compgen -W \"values $subcommands\" -- \"$cur\"))\n"
         "    else\n"
         "      _stashbox_files\n"
         "    fi\n"
         "    return\n"
         "  fi\n"
         "  case $prev in\n"
         "    " +
         fileOptions +
         ") _stashbox_files; return ;;\n"
         "    " +
         textOptions +
         ") COMPREPLY=(); return ;;\n"
         "  esac\n"
         "  if [[ -z $sub ]]; then\n"
         "    if [[ $cur == -* ]]; then\n"
         "      COMPREPLY=($(compgen -W \"$common\" -- \"$cur\"))\n"
         "    else\n"
         "      COMPREPLY=($(compgen -W \"$subcommands\" -- \"$cur\"))\n"
         "    fi\n"
         "    return\n"
         "  fi\n"
         "  case $sub in\n" +
         cases +
         "    *) options= ;;\n"
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$options $common\" -- \"$cur\"))\n"
         "  elif [[ $sub == help ]]; then\n"
         "    COMPREPLY=($(compgen -W \"values $subcommands\" -- \"$cur\"))\n"
         "  else\n"
         "    _stashbox_files\n"
         "  fi\n"
         "}\n"
         "complete -o filenames -F _stashbox stashbox\n";
}

std::string ZshCompletion() {
  std::string described, cases;
  for (const Subcommand& row : Subcommands()) {
    described += "    '" + ZshText(row.name) + ":" + ZshText(row.summary) + "'\n";
    std::string specs = ZshSpecs(row.parameters);
    // The topics are a closed set, so the specs from the table give way to a list of literal
    // choices, with values added as it is no subcommand.
    if (row.name == "help") {
      std::string topics = "values";
      for (const Subcommand& r : Subcommands()) topics += " " + r.name;
      specs = "    '1:topic:(" + topics + ")' \\\n";
    }
    // Every line of specs ends in a backslash that continues the command, so the help line, which
    // has none, must stay last. It also keeps the call whole when a subcommand has no parameters.
    cases += "    " + row.name + ")\n      _arguments -S \\\n" + specs +
             "    '(-h --help)'{-h,--help}'[print the help and exit]'\n      ;;\n";
  }
  // The double colon in '*::argument' makes zsh narrow words to the arguments, so $words[1] is the
  // subcommand there and not stashbox. -C lets the state actions change curcontext, which is why
  // it is made local first.
  return "#compdef stashbox\n"
         "# zsh completion of stashbox, made from its table of subcommands.\n"
         "local -a subcommands\n"
         "subcommands=(\n" +
         described +
         ")\n"
         "local curcontext=$curcontext state line\n"
         "_arguments -C -S \\\n" +
         ZshSpecs(CommandOptions()) +
         "  '1:subcommand:->subcommand' \\\n"
         "  '*::argument:->argument'\n"
         "case $state in\n"
         "  subcommand) _describe -t subcommands 'stashbox subcommand' subcommands ;;\n"
         "  argument)\n"
         "    case $words[1] in\n" +
         cases +
         "    esac\n"
         "    ;;\n"
         "esac\n";
}

}  // namespace cli
