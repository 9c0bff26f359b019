#include "cli/commands/command.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/edge/command_result.h"
#include "cli/careful_write/output_file.h"
#include "cli/commands/help_text.h"
#include "cli/commands/same_file.h"
#include "client/session/file_kind.h"
#include "cli/commands/subcommand.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/session/module_calls.h"
#include "client/session/module_location.h"

namespace cli {
namespace {

// The option a message of the parser begins with ("--output: ..."), if any.
std::string OptionOf(const std::string& what) {
  const size_t colon = what.find(':');
  if (colon == std::string::npos || !what.starts_with('-')) return {};
  return what.substr(0, colon);
}

// The parser's failure in the command's own words, pointing at the help of
// the subcommand that was given.
std::string FailureMessage(const CLI::App* app, const CLI::Error& e) {
  const std::string said = e.what();
  const std::vector<CLI::App*> chosen = app->get_subcommands();
  const std::vector<std::string> extra = app->remaining();
  const bool extraOption = !extra.empty() && extra.front().starts_with('-');
  const Subcommand* row = chosen.empty() ? nullptr : FindSubcommand(chosen.front()->get_name());
  const std::string usage = row != nullptr ? "; usage: stashbox " + row->Usage() : std::string();
  std::string what;
  if (chosen.empty() && !extra.empty()) {
    what = extraOption ? "unknown option " + extra.front()
                       : "unknown subcommand " + extra.front() + "; the subcommands are " +
                             SubcommandList();
  } else if (chosen.empty() && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    what = "no subcommand given; the subcommands are " + SubcommandList();
  } else if (extraOption && dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    what = "unknown option " + extra.front();
  } else if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    what = "one word too many: " + (extra.empty() ? std::string("?") : extra.front()) + usage;
  } else if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    const size_t is = said.find(" is required");
    what = (is == std::string::npos ? std::string("a word is missing")
                                    : said.substr(0, is) + " is missing") +
           usage;
    // A value such as -inf was taken for an option.
    if (extraOption)
      what += " (" + extra.front() + " is no option; put -- before a value that begins with -)";
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && !OptionOf(said).empty()) {
    what = said.find("missing") != std::string::npos ? OptionOf(said) + " needs a value"
                                                     : OptionOf(said) + " was given more than once";
  } else if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
    const size_t equals = said.find(" = ");
    const std::string option = said.substr(said.find(": ") + 2, equals - said.find(": ") - 2);
    what = equals == std::string::npos ? "an option takes no value" : option + " takes no value";
  } else {
    what = "the command line does not read" + usage;
  }
  const std::string help = chosen.empty() ? "stashbox" : "stashbox " + chosen.front()->get_name();
  return "stashbox: " + what + "\nRun '" + help + " --help' for more information.\n";
}

std::string ExamplesHelp(const std::vector<Example>& examples, bool withWhat) {
  if (examples.empty()) return {};
  std::string text = "EXAMPLES\n";
  for (const Example& e : examples) {
    text += "  " + e.command + "\n";
    if (withWhat) text += "      " + e.what + "\n";
  }
  return text;
}

std::string CommandFooter() {
  return ExamplesHelp(CommandExamples(), false) + help::kPipes + "\n" + help::kModule + "\n" +
         help::kExitStatus;
}

std::string SubcommandFooter(const Subcommand& row) {
  std::string footer = row.details;
  if (!footer.empty()) footer += footer.ends_with('\n') ? "\n" : "\n\n";
  return footer + ExamplesHelp(row.examples, true) + "\n" + help::kSeeTopics;
}

// Binds the parameter's words to its slot in the invocation.
void AddParameter(CLI::App& app, const Parameter& p, Invocation& in) {
  Invocation::Slot& slot = in.SlotFor(p.Key());
  switch (p.kind) {
    case Parameter::Kind::kArgument:
      app.add_option(p.names, slot.text, p.help)->required(p.required)->type_name("");
      break;
    case Parameter::Kind::kArguments:
      app.add_option(p.names, slot.texts, p.help)->required(p.required)->type_name("");
      break;
    case Parameter::Kind::kFlag:
      app.add_flag(p.names, slot.flag, p.help);
      break;
    case Parameter::Kind::kOption:
      app.add_option(p.names, slot.text, p.help)->type_name(p.valueName);
      break;
  }
}

// Which options the command line gave, once parsed.
void NoteGiven(const CLI::App& app, const std::vector<Parameter>& parameters, Invocation& in) {
  for (const Parameter& p : parameters) {
    if (p.kind != Parameter::Kind::kOption) continue;
    in.SlotFor(p.Key()).given = app.get_option(p.Key())->count() > 0;
  }
}

int Help(CLI::App& app, const std::string& topic, Streams& io) {
  // Through the formatter: the app's own help() would show the help of the
  // subcommand chosen, help itself.
  if (topic.empty()) {
    io.out << app.get_formatter()->make_help(&app, "stashbox", CLI::AppFormatMode::Normal);
  } else if (topic == "values" || topic == "json" || topic == "paths") {
    io.out << help::kValueText << "\n" << help::kJson << "\n" << help::kPaths;
  } else if (FindSubcommand(topic) != nullptr) {
    io.out << app.get_formatter()->make_help(app.get_subcommand(topic), "stashbox " + topic,
                                             CLI::AppFormatMode::Normal);
  } else {
    io.err << "stashbox: no help on '" << topic << "'; the topics are values and the "
           << "subcommands " << SubcommandList() << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

const Parameter* ParameterOf(const Subcommand& row, const std::string& key) {
  for (const Parameter& p : row.parameters) {
    if (p.Key() == key) return &p;
  }
  return nullptr;
}

bool InPrefsFolder(const Subcommand& row, const Invocation& in) {
  return ParameterOf(row, "--prefs-folder") != nullptr && in.Flag("--prefs-folder");
}

// The word of an input that names the file -o would write, if any: the
// output would be replaced before (or while) it is read.
std::optional<std::string> InputAt(const Subcommand& row, const Invocation& in,
                                   const std::string& output) {
  for (const std::string& key : row.inputs) {
    const Parameter* p = ParameterOf(row, key);
    const std::vector<std::string> words = p->kind == Parameter::Kind::kArguments
                                               ? in.Texts(key)
                                               : std::vector<std::string>{in.Text(key)};
    for (const std::string& word : words) {
      if (word == "-") continue;
      if (ReadsFile(ModuleFileFor(word, InPrefsFolder(row, in)).shown, output)) return word;
    }
  }
  return std::nullopt;
}

// Where -o sends the output, once the words are known: a usage error
// where it cannot be, else empty.
std::string OutputProblem(const Subcommand& row, const Invocation& in, const std::string& output) {
  if (row.name == "save" && in.Text("FILE") != "-") {
    return "save writes FILE itself; -o takes the file's bytes when FILE is - "
           "(stashbox save - VALUE -o OUT)";
  }
  if (output == "-") return {};
  if (const std::optional<std::string> input = InputAt(row, in, output)) {
    return "-o " + output + " names the file that " + row.name + " reads (" + *input +
           "); give another output file";
  }
  return {};
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, Streams& io) {
  CLI::App app(help::kCommand, "stashbox");
  // A word that begins with / is a file name on every system, never an
  // option; set before the subcommands, which take it over.
  app.allow_windows_style_options(false);
  app.footer(CommandFooter());
  app.require_subcommand(1);
  app.fallthrough();
  app.failure_message(FailureMessage);
  app.set_version_flag("--version", std::string("stashbox ") + SBX_VERSION,
                       "print the version and exit");
  Invocation command;
  command.SlotFor("--module").text = DefaultModulePath();
  for (const Parameter& p : CommandOptions()) {
    if (p.Key() != "--help" && p.Key() != "--version") AddParameter(app, p, command);
  }

  // One invocation a subcommand; std::map keeps each slot in its place.
  std::map<std::string, Invocation> invocations;
  for (const Subcommand& row : Subcommands()) {
    CLI::App* sub = app.add_subcommand(row.name, row.summary);
    sub->footer(row.name == "help" ? std::string() : SubcommandFooter(row));
    for (const Parameter& p : row.parameters) AddParameter(*sub, p, invocations[row.name]);
  }

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, io.out, io.err);
    // --help and --version answer as every subcommand does when their
    // output cannot be written (a full disk, a closed pipe).
    if (status == 0 && !io.out.flush()) {
      io.err << "stashbox: cannot write the output\n";
      return kExitModuleFault;
    }
    return status == 0 ? kExitOk : kExitUsage;
  }
  NoteGiven(app, CommandOptions(), command);

  const Subcommand* row = FindSubcommand(app.get_subcommands().front()->get_name());
  Invocation& in = invocations[row->name];
  NoteGiven(*app.get_subcommand(row->name), row->parameters, in);
  const std::string& output = command.Text("--output");
  const bool outputGiven = command.Given("--output");
  if (outputGiven) {
    if (const std::string problem = OutputProblem(*row, in, output); !problem.empty()) {
      return UsageError(io.err, problem);
    }
  }
  // -o OUT of a subcommand that changes FILE: the changed file goes to OUT
  // and FILE stays, unless OUT is FILE itself.
  std::string changedOutput;
  if (row->changesFile && outputGiven && in.Text("FILE") != "-" &&
      !SameFile(ModuleFileFor(in.Text("FILE"), InPrefsFolder(*row, in)).shown, output)) {
    changedOutput = output;
  }
  // Otherwise -o OUT: the output is kept and written once the subcommand is
  // done.
  // A changed file for a FIFO or a device goes there as standard output's
  // bytes do, written straight to it.
  const bool changedToStream =
      !changedOutput.empty() && changedOutput != "-" && NotRegularFile(changedOutput);
  if (changedToStream) changedOutput = "-";
  const bool toFile = outputGiven && output != "-" &&
                      ((changedOutput.empty() && !(row->changesFile && in.Text("FILE") != "-")) ||
                       changedToStream);
  const bool bytesOut = (row->writesFileBytes && in.Text("FILE") == "-" && !toFile) ||
                        (row->changesFile && changedOutput == "-" && !toFile);
  if (bytesOut && io.outIsTerminal && !command.Flag("--force")) {
    io.err << "stashbox: the file's bytes would go to the terminal; redirect standard output, "
           << "or give -o FILE or --force\n";
    return kExitUsage;
  }
  std::ostringstream kept;
  Streams runIo{io.in, toFile ? kept : io.out, io.err, io.outIsTerminal && !toFile,
                io.inIsTerminal};

  ModuleCalls calls(command.Text("--module"));
  RunContext context{calls, runIo, changedOutput};
  int status = row->run ? row->run(in, context) : Help(app, in.Text("TOPIC"), runIo);
  // After a failure (the module's 9000 among them), what memory the host
  // refused and the limit in force.
  if (status != kExitOk && calls.host().lastMemoryRefusal()) {
    io.err << "stashbox: " << calls.host().memoryRefusalText() << '\n';
  }
  if (const CallResult closed = calls.Close(); !closed.ok()) status = Report(closed, io.err);
  // A subcommand that failed leaves the file as it was, unless it is a
  // report that failed only in what it reports (check, diff, explain of a
  // damaged file).
  if (toFile && (status == kExitOk || (status != kExitModuleFault && !kept.str().empty()))) {
    const CallResult written = WriteOutputFile(output, kept.str());
    if (const int reported = Report(written, io.err); !written.ok()) status = reported;
  }
  if (!io.out.flush()) {
    io.err << "stashbox: cannot write the output\n";
    status = kExitModuleFault;
  }
  return status;
}

}  // namespace cli
