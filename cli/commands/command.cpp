#include "cli/commands/command.h"

#include <CLI/CLI.hpp>
#include <map>

#include "cli/commands/colour_choice.h"
#include "cli/commands/help_text.h"
#include "cli/commands/output_routing.h"
#include "cli/commands/parse_failure.h"
#include "cli/commands/subcommand.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/session/module_calls.h"
#include "client/session/module_location.h"

using client::DefaultModulePath;
using client::ModuleCalls;

namespace cli {
namespace {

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

// The command line without a -- that comes before the subcommand, which
// ends the command's own options as it does a subcommand's.
std::vector<std::string> WithoutLeadingDashes(std::vector<std::string> args) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    if (!word.starts_with('-') || word == "-") break;
    // An option of the command's that takes a value: its value is next.
    for (const Parameter& p : CommandOptions()) {
      if (p.kind == Parameter::Kind::kOption &&
          (p.names + ",").find(word + ",") != std::string::npos) {
        ++i;
        break;
      }
    }
  }
  return args;
}

// Two options given together that contradict each other.
std::string Conflict(const Subcommand& row, const Invocation& in) {
  for (const auto& [one, other] : row.conflicts) {
    if (in.Flag(one) && in.Flag(other)) return one + " and " + other + " cannot go together";
  }
  return {};
}

}  // namespace

int RunCommand(const std::vector<std::string>& given, Streams& io) {
  const std::vector<std::string> args = WithoutLeadingDashes(given);
  CLI::App app(help::kCommand, "stashbox");
  // A word that begins with / is a file name on every system, never an
  // option; set before the subcommands, which take it over.
  app.allow_windows_style_options(false);
  app.footer(CommandFooter());
  app.require_subcommand(1);
  app.fallthrough();
  app.failure_message([&args](const CLI::App* parsed, const CLI::Error& e) {
    return ParseFailureMessage(parsed, e, args);
  });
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
    // --help with words the parser does not know answers them, not the help.
    const bool help = dynamic_cast<const CLI::CallForHelp*>(&e) != nullptr;
    if (help && !app.remaining().empty()) {
      io.err << ParseFailureMessage(&app, CLI::ExtrasError(app.remaining()), args);
      return kExitUsage;
    }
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
  OutputRouting routing(*row, in, command.Given("--output"), command.Text("--output"));
  if (const std::string problem = routing.problem(); !problem.empty()) {
    return UsageError(io.err, problem);
  }
  if (routing.bytesToStandardOutput() && io.outIsTerminal && !command.Flag("--force")) {
    io.err << "stashbox: the file's bytes would go to the terminal; redirect standard output, "
           << "or give -o FILE or --force\n";
    return kExitUsage;
  }
  if (const std::string conflict = Conflict(*row, in); !conflict.empty()) {
    return UsageError(io.err, conflict);
  }
  Streams runIo = routing.streamsFor(io);
  const std::optional<bool> colour = ColourWanted(command.Text("--color"), runIo.outIsTerminal);
  if (!colour) {
    return UsageError(io.err,
                      "--color takes auto, always or never, not '" + command.Text("--color") + "'");
  }

  ModuleCalls calls(command.Text("--module"));
  RunContext context{calls, runIo, routing.changedOutput(), *colour};
  int status = row->run ? row->run(in, context) : Help(app, in.Text("TOPIC"), runIo);
  if (const CallResult closed = calls.Close(); !closed.ok()) status = Report(closed, io.err);
  status = routing.finish(status, io.err);
  if (!io.out.flush()) {
    io.err << "stashbox: cannot write the output\n";
    status = kExitModuleFault;
  }
  return status;
}

}  // namespace cli
