/*
 * Turns a file name and a value into Lingo calls and their outcomes into CallResults. Load, Save
 * and Message each build their arguments, then go through Run, which opens the session first if
 * that has not yet succeeded. When a load or save ends in a result code, WithMessage makes a
 * second call to the module for the text of that code. The host is the session's, so values made
 * here belong to it.
 */
#include "client/session/module_calls.h"

#include "client/session/exit_status.h"
#include "client/session/lingo_call.h"
#include "client/session/file_kind.h"
#include "client/session/open_problem.h"
#include "hostsim/save_limits.h"
#include "location/system_directory.h"
#include "scripting/error_code.h"

namespace client {
namespace {

HostValue PrefsFolderOptions(hostsim::Host& host) {
  HeldValue options(host);
  host.lists()->NewPropertyList(options.slot());
  AddPrefsFolderEntry(host, options.get());
  return options.take();
}

}  // namespace

// `shown` stays the bare name when the folder's path is not found (length 0) or does not fit the
// buffer (length 1024 or more), so messages still name the file.
ModuleFile ModuleFileFor(const std::string& name, bool prefsFolder) {
  ModuleFile file{name, prefsFolder, name};
  if (!prefsFolder) return file;
  char directory[1024];
  const uint32_t length = SystemDirectory(directory, sizeof directory);
  if (length > 0 && length < sizeof directory) {
    file.shown = std::string(directory) + SystemDirectorySeparator(directory) + name;
  }
  return file;
}

CallResult ModuleCalls::Open() {
  // Set only after an open that succeeded, so a failed open is reported again by the next call
  // rather than taken for a ready session.
  if (opened_) return CallResult::Ok();
  CallResult opened = session_.open(modulePath_);
  opened_ = opened.ok();
  return opened;
}

CallResult ModuleCalls::Run(std::string_view method, const HeldArguments& args,
                            LingoResult& result) {
  if (CallResult opened = Open(); !opened.ok()) return opened;
  return session_.call(method, args.span(), &result);
}

// The result must carry a code, since it is dereferenced unchecked. Message reports its own
// failure without coming back here, so a module that cannot explain a code causes no loop.
CallResult ModuleCalls::WithMessage(CallResult result) {
  // Without a message the module is of no use: "(the module gave no
  // message)", and why.
  if (CallResult asked = Message(*result.code, &result.message); !asked.ok()) {
    result.status = asked.status;
    result.detail = asked.Text();
  }
  return result;
}

CallResult ModuleCalls::Load(const ModuleFile& file, HeldValue& value) {
  hostsim::Host& host = session_.host();
  HeldArguments args(host);
  HostValue argument = kVoidValue;
  if (CallResult named = FileNameArgument(host, file.name, &argument); !named.ok()) return named;
  args.add(argument);
  if (file.prefsFolder) args.add(PrefsFolderOptions(host));
  LingoResult result(host);
  if (CallResult ran = Run("loadPropsFromDisk", args, result); !ran.ok()) return ran;
  // A failed load and a file that holds an integer both answer an integer;
  // the driver tells which it was.
  if (result.failed()) {
    CallResult failed = CallResult::Code(*result.failureCode, file.shown);
    // The module's code says only that the stream did not open; the system
    // says why.
    const std::string& name = file.prefsFolder ? file.shown : file.name;
    // OpenProblem answers empty both for a name that holds no regular file and for one that opens;
    // the check below tells the first case apart and never overwrites a cause found here.
    failed.detail = OpenProblem(name);
    // The module answers 9002 for a name that holds no regular file.
    if (const std::optional<std::string> kind = NotRegularFile(name); failed.detail.empty() && kind) {
      failed.detail = *kind + ", not a regular file";
    }
    return WithMessage(std::move(failed));
  }
  value = std::move(result.value);
  return CallResult::Ok();
}

// The value's reference is used up on every path: released by hand when the name is refused, and
// otherwise owned by args.
CallResult ModuleCalls::Save(const ModuleFile& file, HostValue value, const std::string& shown) {
  hostsim::Host& host = session_.host();
  HeldArguments args(host);
  HostValue argument = kVoidValue;
  if (CallResult named = FileNameArgument(host, file.name, &argument); !named.ok()) {
    host.release(value);
    return named;
  }
  args.add(argument);
  args.add(value);
  if (file.prefsFolder) args.add(PrefsFolderOptions(host));
  return Save(args, shown);
}

// The arguments must hold the file name at index 0 and the value at index 1, because the search
// for the broken limit reads index 1.
CallResult ModuleCalls::Save(HeldArguments& args, const std::string& shown) {
  hostsim::Host& host = session_.host();
  LingoResult result(host);
  if (CallResult ran = Run("savePropsToDisk", args, result); !ran.ok()) return ran;
  // The save leaves the result VOID on success and makes it the code on
  // failure.
  const std::optional<int32_t> code = IntegerResult(host, result.value.get());
  if (!code) return CallResult::Ok();
  CallResult failed = CallResult::Code(*code, shown);
  if (*code == error::kFromLingo.value()) {
    failed.detail = hostsim::BrokenSaveLimit(host, args.span()[1]).value_or("");
  }
  return WithMessage(std::move(failed));
}

CallResult ModuleCalls::Message(int32_t code, std::string* text) {
  hostsim::Host& host = session_.host();
  HeldArguments args(host);
  HostValue number = kVoidValue;
  host.values()->MakeIntegerValue(code, &number);
  args.add(number);
  LingoResult result(host);
  if (CallResult ran = Run("stashBoxGetError", args, result); !ran.ok()) return ran;
  const std::optional<std::string> message = StringResult(host, result.value.get());
  if (!message) {
    return CallResult::Fault("stashBoxGetError answered " + host.print(result.value.get()) +
                             ", not a message");
  }
  *text = *message;
  return CallResult::Ok();
}

}  // namespace client
