/*
 * Carries out the command's calls to the module and turns their outcome into exit statuses and
 * messages. A load or save first builds its Lingo arguments, then opens the module if that has not
 * been done, then makes the call. A result code goes through reportCode, which calls the module
 * once more for the text. The held argument and result objects release their references on every
 * way out.
 */
#include "cli/module_calls.h"

#include "cli/exit_status.h"
#include "cli/lingo_call.h"
#include "cli/open_problem.h"
#include "hostsim/save_limits.h"
#include "location/system_directory.h"
#include "scripting/error_code.h"

namespace cli {
namespace {

// Returns a list with one reference that the caller must take over; the callers here pass it
// straight to HeldArguments::add.
HostValue prefsFolderOptions(hostsim::Host& host) {
  HeldValue options(host);
  host.lists()->NewPropertyList(options.slot());
  addPrefsFolderEntry(host, options.get());
  return options.take();
}

}  // namespace

// Keeps two names: the plain one that goes to the module and the one shown to the user, which gets
// the system folder in front.
ModuleFile moduleFile(const std::string& name, bool prefsFolder) {
  ModuleFile file{name, prefsFolder, name};
  if (!prefsFolder) return file;
  char directory[1024];
  const uint32_t length = SystemDirectory(directory, sizeof directory);
  // A length of 0 or one that does not fit the buffer leaves the plain name to be shown.
  if (length > 0 && length < sizeof directory) {
    file.shown = std::string(directory) + SystemDirectorySeparator(directory) + name;
  }
  return file;
}

// Opens at most once with success; after a failure opened_ stays false, so the next call tries
// again.
bool ModuleCalls::open() {
  if (opened_) return true;
  opened_ = openModule(session_, modulePath_, io_.err);
  return opened_;
}

// Writes `code` only when it returns kExitResultCode, and `value` only on success. A file name
// that cannot be an argument ends the call before the module is opened.
int ModuleCalls::load(const ModuleFile& file, HeldValue& value, int32_t* code) {
  hostsim::Host& host = session_.host();
  HeldArguments args(host);
  HostValue argument = kVoidValue;
  if (!fileNameArgument(host, file.name, &argument, io_.err)) return kExitUsage;
  args.add(argument);
  if (file.prefsFolder) args.add(prefsFolderOptions(host));
  if (!open()) return kExitModuleFault;
  LingoResult result(host);
  if (!runCall(session_, "loadPropsFromDisk", args, result, io_.err)) return kExitModuleFault;
  // A failed load and a file that holds an integer both answer an integer;
  // the driver tells which it was.
  if (result.failed()) {
    *code = *result.failureCode;
    return kExitResultCode;
  }
  value = std::move(result.value);
  return kExitOk;
}

int ModuleCalls::load(const ModuleFile& file, HeldValue& value) {
  int32_t code = 0;
  const int status = load(file, value, &code);
  // The module's code says only that the stream did not open; the system
  // says why.
  return status == kExitResultCode
             ? reportCode(file.shown, code, openProblem(file.prefsFolder ? file.shown : file.name))
             : status;
}

// Takes over the reference of `value` in every case: released here if the file name is bad, else
// by args.
int ModuleCalls::save(const ModuleFile& file, HostValue value, const std::string& shown) {
  hostsim::Host& host = session_.host();
  HostValue argument = kVoidValue;
  if (!fileNameArgument(host, file.name, &argument, io_.err)) {
    host.release(value);
    return kExitUsage;
  }
  HeldArguments args(host);
  args.add(argument);
  args.add(value);
  if (file.prefsFolder) args.add(prefsFolderOptions(host));
  return save(args, shown);
}

// Needs the file name as the first argument and the value as the second, since the limit check
// below reads span()[1].
int ModuleCalls::save(HeldArguments& args, const std::string& shown) {
  hostsim::Host& host = session_.host();
  if (!open()) return kExitModuleFault;
  HeldValue result(host);
  if (!runCall(session_, "savePropsToDisk", args, result, io_.err)) return kExitModuleFault;
  // The save leaves the result VOID on success and makes it the code on
  // failure.
  const std::optional<int32_t> code = integerResult(host, result.get());
  if (!code) return kExitOk;
  const std::string limit = *code == error::kFromLingo.value()
                                ? hostsim::BrokenSaveLimit(host, args.span()[1]).value_or("")
                                : std::string();
  return reportCode(shown, *code, limit);
}

// Gives nothing when the module cannot be opened or the call fails, as well as when the answer is
// not a string.
std::optional<std::string> ModuleCalls::message(int32_t code) {
  hostsim::Host& host = session_.host();
  if (!open()) return std::nullopt;
  HeldArguments args(host);
  HostValue number = kVoidValue;
  host.values()->MakeIntegerValue(code, &number);
  args.add(number);
  HeldValue message(host);
  if (!runCall(session_, "stashBoxGetError", args, message, io_.err)) return std::nullopt;
  return stringResult(host, message.get());
}

// Without a message the status becomes kExitModuleFault, because the module itself failed to
// answer; otherwise it is kExitResultCode. An empty `detail` adds no parentheses.
int ModuleCalls::reportCode(const std::string& shown, int32_t code, const std::string& detail) {
  const std::optional<std::string> text = message(code);
  if (!text) {
    io_.err << "stashbox: " << shown << ": error " << code << " (the module gave no message)\n";
    return kExitModuleFault;
  }
  io_.err << "stashbox: " << shown << ": error " << code << ": " << *text
          << (detail.empty() ? "" : " (" + detail + ")") << '\n';
  return kExitResultCode;
}

}  // namespace cli
