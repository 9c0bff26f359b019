// The one call object between the subcommands and the driver of Lingo
// calls: the module opened once, as a host opens it, when the first call
// needs it; the module's three methods called with the file as the module
// names it; and every outcome a CallResult (client/session/call_result.h) that names
// the file as the module used it.
#pragma once

#include <cstdint>
#include <string>

#include "client/session/call_result.h"
#include "client/session/lingo_call.h"
#include "client/session/session.h"

namespace client {

struct ModuleFile {
  std::string name;  // UTF-8, as the module gets it
  bool prefsFolder = false;
  std::string shown;  // the path the module uses, for messages
};

// The file name and where the module puts it: with the preferences folder,
// after the system folder, as the module does.
ModuleFile ModuleFileFor(const std::string& name, bool prefsFolder);

class ModuleCalls {
 public:
  explicit ModuleCalls(std::string modulePath,
                       hostsim::HostMode mode = hostsim::HostMode::kLean)
      : session_(mode), modulePath_(std::move(modulePath)) {}

  hostsim::Host& host() { return session_.host(); }
  const std::string& modulePath() const { return modulePath_; }
  hostsim::HostMode mode() { return session_.host().mode(); }

  // loadPropsFromDisk(FILE[, [#prefsFolder: 1]]): the value, or the code
  // with its message and, where the system tells, why the file did not
  // open.
  CallResult Load(const ModuleFile& file, HeldValue& value);
  // savePropsToDisk with the value, whose reference it takes; a refusal
  // names `shown` and, for 5002, the limit the value breaks.
  CallResult Save(const ModuleFile& file, HostValue value, const std::string& shown);
  // savePropsToDisk(args): the file name, the value and any options.
  CallResult Save(HeldArguments& args, const std::string& shown);
  // stashBoxGetError(code) into *text.
  CallResult Message(int32_t code, std::string* text);

  // Gives the module back; reports what it left behind. The caller must
  // have given back every value it holds.
  CallResult Close() { return session_.close(); }

 private:
  CallResult Open();
  CallResult Run(std::string_view method, const HeldArguments& args, LingoResult& result);
  // The result with the module's message for its code.
  CallResult WithMessage(CallResult result);

  Session session_;
  std::string modulePath_;
  bool opened_ = false;
};

}  // namespace client
