// The command's subcommands as one table: each row names a subcommand,
// says in one line what it does, lists its arguments and options, gives
// examples and the longer details, and names the handler that runs it.
// The parser, --help of each subcommand, stashbox help, the man page and
// the shell completions are all made from it (cli/commands/command.cpp,
// manual_page.h, completion_scripts.h): a new subcommand is one file,
// cli/commands/NAME_command.cpp, that makes its row with its parameters,
// help, examples and handler, and a line in subcommand_table.cpp.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/edge/streams.h"
#include "client/session/module_calls.h"

namespace cli {

// One word, or one option, of a subcommand's command line.
struct Parameter {
  enum class Kind {
    kArgument,   // a positional word
    kArguments,  // one positional word or more
    kFlag,       // an option without a value
    kOption,     // an option with a value: --type TEXT
  };
  Kind kind = Kind::kArgument;
  std::string names;  // "FILE", "--json", "-q,--quiet"
  std::string help;
  std::string valueName;  // of an option's value: "TEXT", "PATH"
  bool required = true;   // of an argument
  bool completesFiles = false;

  // The name that the handler asks for: the last of `names`.
  std::string Key() const;
  bool IsOption() const { return kind == Kind::kFlag || kind == Kind::kOption; }
};

struct Example {
  std::string command;  // as typed, after the prompt
  std::string what;
};

// What the parser took from the command line, by Parameter::Key().
class Invocation {
 public:
  struct Slot {
    std::string text;
    std::vector<std::string> texts;
    bool flag = false;
    bool given = false;
  };

  const std::string& Text(const std::string& key) const { return Find(key).text; }
  const std::vector<std::string>& Texts(const std::string& key) const { return Find(key).texts; }
  bool Flag(const std::string& key) const { return Find(key).flag; }
  // An option given on the command line, even with an empty value.
  bool Given(const std::string& key) const { return Find(key).given; }

  // Where the parser stores the parameter's words; the slot stays in place.
  Slot& SlotFor(const std::string& key) { return slots_[key]; }

 private:
  const Slot& Find(const std::string& key) const;

  std::map<std::string, Slot> slots_;
};

// What a handler runs with.
struct RunContext {
  client::ModuleCalls& calls;  // the module, opened on the first call
  Streams& io;
  // -o OUT of a subcommand that changes its file: the changed file goes to
  // OUT and FILE stays as it was; empty without -o or when OUT is FILE.
  std::string output;
  // What the subcommand writes may be coloured (--color, NO_COLOR, TERM).
  bool colour = false;
};

struct Subcommand {
  std::string name;
  std::string summary;  // one line
  std::vector<Parameter> parameters;
  std::vector<Example> examples;
  std::string details;  // paragraphs; lines that begin with two spaces stay as they are
  // Returns the exit status; null for help, which the command answers.
  std::function<int(const Invocation&, RunContext&)> run;
  // With FILE -, the file's bytes go to standard output.
  bool writesFileBytes = false;
  // The parameters that name files the subcommand reads and never writes:
  // -o may not name one of them.
  std::vector<std::string> inputs = {};
  // -o OUT receives the changed file (set, insert, remove, edit).
  bool changesFile = false;
  // Options that contradict each other: given together, a usage error.
  std::vector<std::pair<std::string, std::string>> conflicts = {};

  // "save [OPTIONS] FILE VALUE"
  std::string Usage() const;
};

const std::vector<Subcommand>& Subcommands();
const Subcommand* FindSubcommand(const std::string& name);
// "error, save, ... and help"
std::string SubcommandList();

// The command's own options, given before or after the subcommand;
// --help and --version among them.
const std::vector<Parameter>& CommandOptions();
// Examples of the command as a whole.
const std::vector<Example>& CommandExamples();

}  // namespace cli
