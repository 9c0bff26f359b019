// The one way a program calls the module: the module opened once, as a
// host opens it, when the first call needs it; its three methods called
// with a file as the module names it, or with bytes that the host serves
// from memory; every answer an Outcome (client/session/outcome.h). The
// command, the page's API and the Python package all call the module
// here, so that each rule about an answer (which code names a limit,
// where a file's damage lies) is written once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/session/lingo_values.h"
#include "client/session/outcome.h"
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
  explicit ModuleCalls(std::string modulePath, hostsim::HostMode mode = hostsim::HostMode::kLean)
      : session_(mode), modulePath_(std::move(modulePath)) {}

  hostsim::Host& host() { return session_.host(); }
  const std::string& modulePath() const { return modulePath_; }
  hostsim::HostMode mode() { return session_.host().mode(); }

  // loadPropsFromDisk(FILE[, [#prefsFolder: 1]]): the value, or the
  // refusal with, where the system tells, why the file did not open.
  Outcome Load(const ModuleFile& file, HeldValue& value);
  // savePropsToDisk with the value, whose reference it takes; a 5002
  // names the limit the value breaks, and `shown` the file.
  Outcome Save(const ModuleFile& file, HostValue value, const std::string& shown);
  // savePropsToDisk(args): the file name, the value and any options.
  Outcome Save(HeldArguments& args, const std::string& shown);

  // The same on a file of these bytes, served from memory: a refusal whose
  // code the format's walk finds in the bytes alone says where the damage
  // lies (kDamaged).
  Outcome LoadBytes(std::string_view bytes, HeldValue& value);
  // The same on bytes lent to the host for the call and given back after,
  // so that a large file is not held twice.
  Outcome LoadLentBytes(std::string& bytes, HeldValue& value);
  // The file the module writes for the value (which stays the caller's),
  // with the options list after the value where one is given.
  Outcome SaveBytes(const HostValue& value, std::string* bytes, const HostValue* options = nullptr);
  // Whether this platform's host serves bytes from memory; where it does
  // not, LoadBytes and SaveBytes pass them through a file of the working
  // folder.
  static bool ServesBytesFromMemory();

  // stashBoxGetError(code) into *text.
  Outcome Message(int32_t code, std::string* text);

  // Gives the module back; reports what it left behind. The caller must
  // have given back every value it holds.
  Outcome Close() { return session_.close(); }

 private:
  Outcome Open();
  Outcome SaveArguments(std::span<const HostValue> args, const std::string& shown);
  Outcome Run(std::string_view method, std::span<const HostValue> args, LingoResult& result);
  // The refusal with the module's message for its code.
  Outcome WithMessage(Outcome refused);
  // A name the host serves the bytes under, or the fault.
  Outcome ServeBytes(std::optional<std::string> bytes);
  // The bytes a save left under that name, and the name given back.
  std::optional<std::string> TakeServedBytes();

  Session session_;
  std::string modulePath_;
  bool opened_ = false;
  bool servedInMemory_ = false;
};

}  // namespace client
