#include "client/session/module_calls.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "client/inspect/file_explainer.h"
#include "client/session/file_kind.h"
#include "client/session/open_problem.h"
#include "client/session/save_limits.h"
#include "context/error_code.h"
#include "hostsim/files/memory_files.h"
#include "location/system_directory.h"

namespace client {
namespace {

// The one name under which a call on bytes finds its file: served from
// memory where the host can, else a file in the working folder (the
// WebAssembly build's is in memory too).
constexpr const char* kBytesFileName = "stashbox-bytes.sbx";

HostValue PrefsFolderOptions(hostsim::Host& host) {
  HeldValue options(host);
  host.lists()->NewPropertyList(options.slot());
  AddPrefsFolderEntry(host, options.get());
  return options.take();
}

bool WriteWholeFile(const char* name, std::string_view bytes) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::optional<std::string> ReadWholeFile(const char* name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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

Outcome ModuleCalls::Open() {
  if (opened_) return Outcome::Ok();
  Outcome opened = session_.open(modulePath_);
  opened_ = opened.ok();
  return opened;
}

Outcome ModuleCalls::Run(std::string_view method, std::span<const HostValue> args,
                         LingoResult& result) {
  if (Outcome opened = Open(); !opened.ok()) return opened;
  return session_.call(method, args, &result);
}

Outcome ModuleCalls::WithMessage(Outcome refused) {
  // Without a message the module is of no use: the fault says why.
  if (Outcome asked = Message(refused.code, &refused.message); !asked.ok()) {
    asked.file = refused.file;
    return asked;
  }
  return refused;
}

Outcome ModuleCalls::Load(const ModuleFile& file, HeldValue& value) {
  hostsim::Host& host = session_.host();
  HeldArguments args(host);
  HostValue argument = kVoidValue;
  if (Outcome named = FileNameArgument(host, file.name, &argument); !named.ok()) return named;
  args.add(argument);
  if (file.prefsFolder) args.add(PrefsFolderOptions(host));
  LingoResult result(host);
  if (Outcome ran = Run("loadPropsFromDisk", args.span(), result); !ran.ok()) return ran;
  // A failed load and a file that holds an integer both answer an integer;
  // the driver tells which it was.
  if (result.failed()) {
    Outcome failed = Outcome::Refused(*result.failureCode, file.shown);
    // The module's code says only that the stream did not open; the system
    // says why. The module answers 9002 for a name that holds no regular
    // file.
    const std::string& name = file.prefsFolder ? file.shown : file.name;
    if (const int error = OpenProblem(name); error != 0) {
      failed.system = {"open", name, error};
    } else {
      failed.holds = NotRegularFile(name);
    }
    return WithMessage(std::move(failed));
  }
  value = std::move(result.value);
  return Outcome::Ok();
}

Outcome ModuleCalls::Save(const ModuleFile& file, HostValue value, const std::string& shown) {
  hostsim::Host& host = session_.host();
  HeldArguments args(host);
  HostValue argument = kVoidValue;
  if (Outcome named = FileNameArgument(host, file.name, &argument); !named.ok()) {
    host.release(value);
    return named;
  }
  args.add(argument);
  args.add(value);
  if (file.prefsFolder) args.add(PrefsFolderOptions(host));
  return Save(args, shown);
}

Outcome ModuleCalls::Save(HeldArguments& args, const std::string& shown) {
  return SaveArguments(args.span(), shown);
}

Outcome ModuleCalls::SaveArguments(std::span<const HostValue> args, const std::string& shown) {
  hostsim::Host& host = session_.host();
  LingoResult result(host);
  if (Outcome ran = Run("savePropsToDisk", args, result); !ran.ok()) return ran;
  // The save leaves the result VOID on success and makes it the code on
  // failure.
  const std::optional<int32_t> code = IntegerResult(host, result.value.get());
  if (!code) return Outcome::Ok();
  Outcome failed = Outcome::Refused(*code, shown);
  // Only a value the format cannot hold is refused with 5002; another code
  // is the host's or the file's, whatever limits the value breaks too.
  if (*code == error::kFromLingo.value()) {
    if (const std::optional<BrokenLimit> limit = BrokenSaveLimit(host, args[1])) {
      failed.kind = Outcome::Kind::kLimitBroken;
      failed.limit = *limit;
    }
  }
  return WithMessage(std::move(failed));
}

Outcome ModuleCalls::ServeBytes(std::optional<std::string> bytes) {
  servedInMemory_ = session_.host().serveFromMemory(kBytesFileName, bytes);
  if (servedInMemory_) return Outcome::Ok();
  std::remove(kBytesFileName);
  if (bytes && !WriteWholeFile(kBytesFileName, *bytes)) {
    return Outcome::SystemFailure("write", kBytesFileName, errno);
  }
  return Outcome::Ok();
}

std::optional<std::string> ModuleCalls::TakeServedBytes() {
  if (servedInMemory_) return session_.host().takeMemoryFile(kBytesFileName);
  std::optional<std::string> bytes = ReadWholeFile(kBytesFileName);
  std::remove(kBytesFileName);
  return bytes;
}

Outcome ModuleCalls::LoadBytes(std::string_view bytes, HeldValue& value) {
  std::string copy(bytes);
  return LoadLentBytes(copy, value);
}

Outcome ModuleCalls::LoadLentBytes(std::string& bytes, HeldValue& value) {
  if (Outcome opened = Open(); !opened.ok()) return opened;
  // Where the bytes pass through a file, a copy stays for a failed write.
  const std::string kept = ServesBytesFromMemory() ? std::string() : bytes;
  if (Outcome served = ServeBytes(std::move(bytes)); !served.ok()) {
    bytes = kept;
    return served;
  }
  hostsim::Host& host = session_.host();
  HeldArguments args(host);
  args.add(host.makeString(kBytesFileName));
  LingoResult result(host);
  Outcome ran = Run("loadPropsFromDisk", args.span(), result);
  std::optional<std::string> back = TakeServedBytes();
  bytes = back ? std::move(*back) : kept;
  if (!ran.ok()) return ran;
  if (!result.failed()) {
    value = std::move(result.value);
    return Outcome::Ok();
  }
  Outcome failed = Outcome::Refused(*result.failureCode);
  // Where the damage lies, when the format's walk finds the module's code
  // in the bytes alone: a host's refusal has no place.
  const FileExplanation explanation = ExplainBytes(bytes);
  if (explanation.damage && explanation.damage->code == failed.code) {
    failed.kind = Outcome::Kind::kDamaged;
    failed.damageOffset = explanation.damage->offset;
    failed.damage = explanation.damage->what;
  }
  return WithMessage(std::move(failed));
}

bool ModuleCalls::ServesBytesFromMemory() { return hostsim::MemoryFiles::Available(); }

Outcome ModuleCalls::SaveBytes(const HostValue& value, std::string* bytes,
                               const HostValue* options) {
  if (Outcome opened = Open(); !opened.ok()) return opened;
  if (Outcome served = ServeBytes(std::nullopt); !served.ok()) return served;
  hostsim::Host& host = session_.host();
  const HeldValue name(host, host.makeString(kBytesFileName));
  const HostValue args[] = {name.get(), value, options != nullptr ? *options : kVoidValue};
  Outcome saved = SaveArguments(std::span(args, options != nullptr ? 3 : 2), {});
  std::optional<std::string> written = TakeServedBytes();
  if (!saved.ok()) return saved;
  if (!written) return Outcome::Fault("the save answered success but left no file");
  *bytes = std::move(*written);
  return Outcome::Ok();
}

Outcome ModuleCalls::Message(int32_t code, std::string* text) {
  hostsim::Host& host = session_.host();
  HeldArguments args(host);
  HostValue number = kVoidValue;
  host.values()->MakeIntegerValue(code, &number);
  args.add(number);
  LingoResult result(host);
  if (Outcome ran = Run("stashBoxGetError", args.span(), result); !ran.ok()) return ran;
  const std::optional<std::string> message = StringResult(host, result.value.get());
  if (!message) {
    return Outcome::Fault("stashBoxGetError answered " + host.print(result.value.get()) +
                          ", not a message");
  }
  *text = *message;
  return Outcome::Ok();
}

}  // namespace client
