/*
 * Turns the command line into one of the command structs, runs the matching function and gives
 * back the exit status. The CLI11 parser is built first, with its options bound to local variables
 * that parsing fills in. A parse error or a help request returns before a Session is made.
 * Otherwise the chosen function runs, then the session is closed and the output flushed, and a
 * failure in either of these last steps replaces the status.
 */
#include "cli/command.h"

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/file_commands.h"
#include "cli/help_text.h"
#include "cli/module_location.h"
#include "cli/session.h"

namespace cli {
namespace {

// Written by hand for two messages; a subcommand added to or taken from runCommand has to be
// changed here too.
const char* const kSubcommandList = "error, save, load, explain, check, get, set, remove and help";

// CLI11's message, made plainer where an argument it did not take is the
// cause, and pointing at the help of the subcommand that was given.
std::string failureMessage(const CLI::App* app, const CLI::Error& e) {
  std::string what = e.what();
  // Without an argument this lists the subcommands found on the command line, not those defined.
  const std::vector<CLI::App*> chosen = app->get_subcommands();
  const std::vector<std::string> extra = app->remaining();
  const bool extraOption = !extra.empty() && extra.front().starts_with('-');
  // With no subcommand recognised, the first leftover word is named as the cause: "sav" gives
  // "unknown subcommand sav" and the list, "--foo" gives "unknown option --foo".
  if (chosen.empty() && !extra.empty()) {
    what = extraOption
               ? "unknown option " + extra.front()
               : "unknown subcommand " + extra.front() + "; the subcommands are " + kSubcommandList;
  } else if (extraOption && dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    what = "unknown option " + extra.front();
  } else if (extraOption && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    // A value such as -inf was taken for an option.
    what += " (" + extra.front() + " is no option; put -- before a value that begins with -)";
  }
  // Points at the nearest help: "stashbox save --help" once save was recognised, "stashbox --help"
  // before that.
  const std::string help = chosen.empty() ? "stashbox" : "stashbox " + chosen.front()->get_name();
  return "stashbox: " + what + "\nRun '" + help + " --help' for more information.\n";
}

// CLI11 writes to *file during parsing, so the string must outlive the parse. The text in pipe
// ends the sentence on what "-" does for this subcommand.
CLI::Option* addFileName(CLI::App* app, std::string* file, const char* pipe) {
  return app
      ->add_option("FILE", *file,
                   std::string("the file name, at most 255 Windows-1252 bytes; - ") + pipe)
      ->required()
      ->type_name("");
}

CLI::Option* addPrefsFolder(CLI::App* app, bool* flag) {
  return app->add_flag("--prefs-folder", *flag,
                       "options [#prefsFolder: 1], the file lies in the preferences folder");
}

CLI::App* addSubcommand(CLI::App& app, const char* name, const char* what,
                        const std::string& footer) {
  CLI::App* sub = app.add_subcommand(name, what);
  sub->footer(footer + help::kSeeTopics);
  return sub;
}

CLI::App* subcommandNamed(CLI::App& app, const std::string& name) {
  // The empty filter asks for all subcommands defined, whether or not they were given on the
  // command line.
  for (CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == name) return sub;
  }
  return nullptr;
}

}  // namespace

int runCommand(const std::vector<std::string>& args, Streams& io) {
  CLI::App app(help::kCommand, "stashbox");
  // A word that begins with / is a file name on every system, never an
  // option; set before the subcommands, which take it over.
  app.allow_windows_style_options(false);
  const std::string newLine = "\n";
  app.footer(help::kSubcommands + newLine + help::kModule + newLine + help::kExitStatus);
  // Exactly one subcommand must be given. With the fallthrough below, a subcommand hands options
  // it does not know to the app, so --module may also stand after it: "stashbox load --module PATH
  // FILE". Subcommands copy that setting when they are added, so it has to come before them.
  app.require_subcommand(1);
  app.fallthrough();
  app.failure_message(failureMessage);
  app.set_version_flag("--version", std::string("stashbox ") + SBX_VERSION,
                       "print the version and exit");
  // The default stays in place unless --module overwrites it.
  std::string modulePath = defaultModulePath();
  app.add_option("--module", modulePath, "load the module from the file PATH")->type_name("PATH");

  ErrorCommand error;
  CLI::App* errorApp = addSubcommand(app, "error", help::kError, "");
  errorApp->add_option("CODE", error.code, "the result code, a 32-bit integer")
      ->required()
      ->type_name("");

  SaveCommand save;
  CLI::App* saveApp =
      addSubcommand(app, "save", help::kSave,
                    help::kSaveFooter + newLine + help::kReplacing + newLine + help::kPrefsFolder);
  addFileName(saveApp, &save.file, "writes the file to standard output");
  saveApp->add_option("VALUE", save.value, "the value text; - reads it from standard input")
      ->required()
      ->type_name("");
  addPrefsFolder(saveApp, &save.prefsFolder);
  saveApp->add_flag("--json", save.json, "VALUE is JSON, not value text");
  // The option itself is kept, as is the one for the creator, because the string alone cannot tell
  // an empty text from an option left out.
  CLI::Option* type = saveApp->add_option(
      "--type", save.type, "#type: \"TEXT\", the Mac file type, which the module ignores");
  CLI::Option* creator =
      saveApp->add_option("--creator", save.creator,
                          "#creator: \"TEXT\", the Mac file creator, which the module ignores");

  LoadCommand load;
  CLI::App* loadApp =
      addSubcommand(app, "load", help::kLoad, help::kLoadFooter + newLine + help::kPrefsFolder);
  addFileName(loadApp, &load.file, "reads the file from standard input");
  addPrefsFolder(loadApp, &load.prefsFolder);
  loadApp->add_flag("--json", load.json, "print the value as JSON");
  loadApp->add_flag("--pretty", load.pretty, "print one entry per line, nested lists indented");

  ExplainCommand explain;
  CLI::App* explainApp = addSubcommand(app, "explain", help::kExplain, help::kExplainFooter);
  addFileName(explainApp, &explain.file, "reads the file from standard input");

  CheckCommand check;
  CLI::App* checkApp = addSubcommand(app, "check", help::kCheck, help::kCheckFooter);
  checkApp
      ->add_option("FILE", check.files,
                   "the files or folders; - reads one file from standard input")
      ->required()
      ->type_name("");

  PathCommand get, set, remove;
  CLI::App* getApp = addSubcommand(app, "get", help::kGet, help::kPaths);
  CLI::App* setApp =
      addSubcommand(app, "set", help::kSet,
                    help::kPaths + newLine + help::kChangeFooter + newLine + help::kReplacing);
  CLI::App* removeApp =
      addSubcommand(app, "remove", help::kRemove,
                    help::kPaths + newLine + help::kChangeFooter + newLine + help::kReplacing);
  // The three subcommands share FILE, PATH and the folder flag. Positionals are filled in the
  // order they are added, so set's VALUE must come after PATH.
  for (auto [sub, command] : {std::pair{getApp, &get}, {setApp, &set}, {removeApp, &remove}}) {
    addFileName(sub, &command->file, "reads the file from standard input");
    sub->add_option("PATH", command->path, "steps joined by dots: window.size, recent.2")
        ->required()
        ->type_name("");
    if (sub == setApp) {
      sub->add_option("VALUE", command->value, "the value text; - reads it from standard input")
          ->required()
          ->type_name("");
    }
    addPrefsFolder(sub, &command->prefsFolder);
  }
  getApp->add_flag("--json", get.json, "print the value as JSON");
  getApp->add_flag("--pretty", get.pretty, "print one entry per line, nested lists indented");
  setApp->add_flag("--json", set.json, "VALUE is JSON, not value text");

  std::string topic;
  CLI::App* helpApp = app.add_subcommand("help", help::kHelp);
  helpApp->add_option("TOPIC", topic, "values, or a subcommand")->type_name("");

  // CLI11 takes the first entry for the program's name and skips it, so args must begin with that
  // name. The pointers refer to the strings in args, which stay unchanged during the parse.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    // Requests for help and the version arrive as exceptions too, with status 0. exit prints the
    // text or the error message; CLI11's various error numbers all become kExitUsage.
    const int status = app.exit(e, io.out, io.err);
    return status == 0 ? kExitOk : kExitUsage;
  }
  // The counts are known only after parsing; they are above 0 even for an option given with an
  // empty text.
  save.hasType = type->count() > 0;
  save.hasCreator = creator->count() > 0;

  if (helpApp->parsed()) {
    // Through the formatter: the app's own help() would show the help of the
    // subcommand chosen, help itself.
    if (topic.empty()) {
      io.out << app.get_formatter()->make_help(&app, "stashbox", CLI::AppFormatMode::Normal);
    } else if (topic == "values" || topic == "json" || topic == "paths") {
      // The three topic names give the same three texts together.
      io.out << help::kValueText << newLine << help::kJson << newLine << help::kPaths;
    } else if (const CLI::App* sub = subcommandNamed(app, topic); sub != nullptr) {
      io.out << app.get_formatter()->make_help(sub, "stashbox " + topic,
                                               CLI::AppFormatMode::Normal);
    } else {
      io.err << "stashbox: no help on '" << topic << "'; the topics are values and the "
             << "subcommands " << kSubcommandList << "\n";
      return kExitUsage;
    }
    // The flush brings out a failed write, which would otherwise end as success.
    return io.out.flush() ? kExitOk : kExitModuleFault;
  }

  Session session;
  int status = kExitOk;
  // One subcommand at most was parsed and help has returned above, so no more than one of these
  // calls runs and no status overwrites another.
  if (errorApp->parsed()) status = runError(session, modulePath, error, io);
  if (saveApp->parsed()) status = runSave(session, modulePath, save, io);
  if (loadApp->parsed()) status = runLoad(session, modulePath, load, io);
  if (explainApp->parsed()) status = runExplain(session, modulePath, explain, io);
  if (checkApp->parsed()) status = runCheck(session, modulePath, check, io);
  if (getApp->parsed()) status = runGet(session, modulePath, get, io);
  if (setApp->parsed()) status = runSet(session, modulePath, set, io);
  if (removeApp->parsed()) status = runRemove(session, modulePath, remove, io);
  // Closing comes before the final flush, and a problem it reports counts even when the command
  // itself succeeded.
  if (const std::string problems = session.close(); !problems.empty()) {
    io.err << "stashbox: " << problems << '\n';
    status = kExitModuleFault;
  }
  // Output may sit in the stream's buffer until now, so a full disk or a closed pipe can first
  // show here, after the command has reported success.
  if (!io.out.flush()) {
    io.err << "stashbox: cannot write the output\n";
    status = kExitModuleFault;
  }
  return status;
}

}  // namespace cli
