#include "cli/command.h"

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/session.h"
#include "hostsim/loader/module_loader.h"

namespace cli {
namespace {

// CLI11's message, made plainer where an argument it did not take is the
// cause, and pointing at the help of the subcommand that was given.
std::string failureMessage(const CLI::App* app, const CLI::Error& e) {
  std::string what = e.what();
  const std::vector<CLI::App*> chosen = app->get_subcommands();
  const std::vector<std::string> extra = app->remaining();
  const bool extraOption = !extra.empty() && extra.front().starts_with('-');
  if (chosen.empty() && !extra.empty()) {
    what = extraOption ? "unknown option " + extra.front()
                       : "unknown subcommand " + extra.front() +
                             "; the subcommands are error, save and load";
  } else if (extraOption && dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    what = "unknown option " + extra.front();
  } else if (extraOption && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    // A value such as -inf was taken for an option.
    what += " (" + extra.front() + " is no option; put -- before a value that begins with -)";
  }
  const std::string help = chosen.empty() ? "stashbox" : "stashbox " + chosen.front()->get_name();
  return "stashbox: " + what + "\nRun '" + help + " --help' for more information.\n";
}

CLI::Option* addFileName(CLI::App* app, std::string* file) {
  return app->add_option("FILE", *file, "the file name, at most 255 Windows-1252 bytes")
      ->required()
      ->type_name("");
}

}  // namespace

int runCommand(const std::vector<std::string>& args, Streams& io) {
  CLI::App app(help::kCommand, "stashbox");
  const std::string newLine = "\n";
  app.footer(help::kValueText + newLine + help::kModule + newLine + help::kExitStatus);
  app.require_subcommand(1);
  app.fallthrough();
  app.failure_message(failureMessage);
  std::string modulePath = loader::moduleBesideExecutable();
  app.add_option("--module", modulePath, "load the module from the file PATH")->type_name("PATH");

  ErrorCommand error;
  CLI::App* errorApp = app.add_subcommand("error", help::kError);
  errorApp->footer(help::kModule + newLine + help::kExitStatus);
  errorApp->add_option("CODE", error.code, "the result code, a 32-bit integer")
      ->required()
      ->type_name("");

  SaveCommand save;
  CLI::App* saveApp = app.add_subcommand("save", help::kSave);
  saveApp->footer(help::kSaveFooter + newLine + help::kPrefsFolder + newLine + help::kValueText +
                  newLine + help::kModule + newLine + help::kExitStatus);
  addFileName(saveApp, &save.file);
  saveApp->add_option("VALUE", save.value, "the value text; - reads it from standard input")
      ->required()
      ->type_name("");
  saveApp->add_flag("--prefs-folder", save.prefsFolder,
                    "#prefsFolder: 1, the file lies in the preferences folder");
  CLI::Option* type = saveApp->add_option(
      "--type", save.type, "#type: \"TEXT\", the Mac file type, which the module ignores");
  CLI::Option* creator =
      saveApp->add_option("--creator", save.creator,
                          "#creator: \"TEXT\", the Mac file creator, which the module ignores");

  LoadCommand load;
  CLI::App* loadApp = app.add_subcommand("load", help::kLoad);
  loadApp->footer(help::kLoadFooter + newLine + help::kPrefsFolder + newLine + help::kModule +
                  newLine + help::kExitStatus);
  addFileName(loadApp, &load.file);
  loadApp->add_flag("--prefs-folder", load.prefsFolder,
                    "options [#prefsFolder: 1], the file lies in the preferences folder");

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, io.out, io.err);
    return status == 0 ? kExitOk : kExitUsage;
  }
  save.hasType = type->count() > 0;
  save.hasCreator = creator->count() > 0;

  Session session;
  int status = kExitOk;
  if (errorApp->parsed()) status = runError(session, modulePath, error, io);
  if (saveApp->parsed()) status = runSave(session, modulePath, save, io);
  if (loadApp->parsed()) status = runLoad(session, modulePath, load, io);
  if (const std::string problems = session.close(); !problems.empty()) {
    io.err << "stashbox: " << problems << '\n';
    status = kExitModuleFault;
  }
  if (!io.out.flush()) {
    io.err << "stashbox: cannot write the output\n";
    status = kExitModuleFault;
  }
  return status;
}

}  // namespace cli
