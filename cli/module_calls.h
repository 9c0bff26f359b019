// The module's load and save as the file commands use them: the file as the
// module names it, results reported as "stashbox: PATH: error CODE: MESSAGE"
// with the path the module used, and the module opened once for all the
// calls of one command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/lingo_call.h"
#include "cli/session.h"
#include "cli/streams.h"

namespace cli {

struct ModuleFile {
  std::string name;  // UTF-8, as the module gets it
  bool prefsFolder = false;
  std::string shown;  // the path the module uses, for messages
};

// The file name and where the module puts it: with the preferences folder,
// after the system folder, as the module does.
ModuleFile moduleFile(const std::string& name, bool prefsFolder);

class ModuleCalls {
 public:
  ModuleCalls(Session& session, std::string modulePath, Streams& io)
      : session_(session), modulePath_(std::move(modulePath)), io_(io) {}

  hostsim::Host& host() { return session_.host(); }
  Streams& io() { return io_; }

  // The outcome of a load: kExitOk with the value, kExitResultCode with
  // *code, or kExitModuleFault or kExitUsage (reported).
  int load(const ModuleFile& file, HeldValue& value, int32_t* code);
  // The same, with a result code reported on stderr.
  int load(const ModuleFile& file, HeldValue& value);
  // savePropsToDisk with the value, whose reference it takes; a refusal is
  // reported naming `shown` and, for 5002, the limit the value breaks.
  int save(const ModuleFile& file, HostValue value, const std::string& shown);
  // savePropsToDisk(args): the file name, the value and any options.
  int save(HeldArguments& args, const std::string& shown);

  // The module's message for the code.
  std::optional<std::string> message(int32_t code);
  // "stashbox: SHOWN: error CODE: MESSAGE[ (DETAIL)]" on stderr;
  // returns kExitResultCode, or kExitModuleFault when no message comes.
  int reportCode(const std::string& shown, int32_t code, const std::string& detail = {});

 private:
  bool open();

  Session& session_;
  std::string modulePath_;
  Streams& io_;
  bool opened_ = false;
};

}  // namespace cli
