#include "cli/command.h"

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/loader/module_loader.h"
#include "cli/session.h"

namespace cli {
namespace {

constexpr const char* kDescription =
    "stashbox saves Lingo values to files and loads them back through the stashBox\n"
    "module, calling its Lingo methods as the authoring host does.";

constexpr const char* kFooter = R"(VALUE TEXT
  VOID; integers (32-bit); floats (1.5, 1e10, inf, -inf, nan); "strings" with the
  escapes \" \\ \n \r \t \xHH; #symbols and symbol("..."); [lists]; [#prop: lists]
  and [:], the empty property list; point(x, y); rect(l, t, r, b). Text is UTF-8;
  Lingo strings hold Windows-1252, so other characters cannot be stored. Put --
  before a VALUE that begins with - and a letter, as in: stashbox save f -- -inf

MODULE
  The module is the file stashbox.so (stashbox.X32 on Windows) beside this
  program, unless --module PATH names another.

EXIT STATUS
  0  success
  1  the Lingo method answered a result code: "stashbox: error CODE: MESSAGE"
     on stderr, the message from stashBoxGetError
  2  usage error, or value text that cannot be read
  3  the module could not be loaded or set up, broke the host's rules (it did
     not give back host resources, or Call failed), or the output could not be
     written)";

constexpr const char* kLoadFooter =
    R"(A failed load and a file that holds an integer both answer an integer. An
integer that is one of the module's result codes (5000-5004, 6000-6007, 7000,
7001, 8000-8003, 9000-9003, -11) is reported as that error with exit status 1,
also when the file holds it; any other integer is printed as the value.)";

std::string failureMessage(const CLI::App* app, const CLI::Error& e) {
  std::string name = app->get_name();
  for (const CLI::App* parent = app->get_parent(); parent != nullptr;
       parent = parent->get_parent()) {
    name = parent->get_name() + " " + name;
  }
  return "stashbox: " + std::string(e.what()) + "\nRun '" + name +
         " --help' for more information.\n";
}

}  // namespace

int runCommand(const std::vector<std::string>& args, Streams& io) {
  CLI::App app(kDescription, "stashbox");
  app.footer(kFooter);
  app.require_subcommand(1);
  app.fallthrough();
  app.failure_message(failureMessage);
  std::string modulePath = loader::moduleBesideExecutable();
  app.add_option("--module", modulePath, "load the module from the file PATH")->type_name("PATH");

  ErrorCommand error;
  CLI::App* errorApp =
      app.add_subcommand("error", "Print the message of a result code: stashBoxGetError(CODE).");
  errorApp->add_option("CODE", error.code, "the result code, a 32-bit integer")
      ->required()
      ->type_name("");

  SaveCommand save;
  CLI::App* saveApp = app.add_subcommand(
      "save",
      "Save VALUE to FILE: savePropsToDisk(FILE, VALUE[, options]). The options, a\n"
      "property list, hold the entries of the flags given; without a flag the call\n"
      "has two arguments. Prints nothing on success.");
  saveApp->add_option("FILE", save.file, "the file name, at most 255 Windows-1252 bytes")
      ->required()
      ->type_name("");
  saveApp->add_option("VALUE", save.value, "the value text; - reads it from standard input")
      ->required()
      ->type_name("");
  saveApp->add_flag("--prefs-folder", save.prefsFolder,
                    "#prefsFolder: 1, the file lies in the preferences folder");
  CLI::Option* type = saveApp->add_option(
      "--type", save.type, "#type: \"TYPE\", the Mac file type (no effect on Windows)");
  CLI::Option* creator =
      saveApp->add_option("--creator", save.creator,
                          "#creator: \"CREATOR\", the Mac file creator (no effect on Windows)");

  LoadCommand load;
  CLI::App* loadApp =
      app.add_subcommand("load",
                         "Load the value in FILE and print it as value text on one line:\n"
                         "loadPropsFromDisk(FILE[, options]).");
  loadApp->footer(kLoadFooter);
  loadApp->add_option("FILE", load.file, "the file name, at most 255 Windows-1252 bytes")
      ->required()
      ->type_name("");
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
