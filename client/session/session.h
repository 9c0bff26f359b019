// One run of the command as a host: the reference host, the module loaded
// from its file, and the scripting interface on which Lingo calls run.
//
// open() does what a host does at start-up: it loads the module, walks the
// class enumeration, makes the class instance, registers the module and
// creates one scripting interface. call() runs one Lingo call of a method
// named in the module's method table, through the host's driver of Lingo
// calls. close() gives everything back and says what the module left
// behind.
//
// The host runs without its call log: what the command needs to know of a
// call (did the method fail with a result code?) the driver learns from
// the host's own small record, so memory goes to the values alone.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/session/outcome.h"
#include "host/class_info.h"
#include "host/interfaces.h"
#include "host/value.h"
#include "hostsim/host.h"
#include "hostsim/lingo_driver.h"
#include "hostsim/loader/module_loader.h"
#include "hostsim/method_table.h"

namespace client {

class Session {
 public:
  // The strict host checks the module's conduct (marker bytes, moving
  // handles, the call log); a program that only runs the module (the
  // command, the page, the Python package) takes the lean host (see
  // hostsim::HostMode).
  explicit Session(hostsim::HostMode mode = hostsim::HostMode::kStrict);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Each fails with a module fault that says what went wrong.
  Outcome open(const std::string& modulePath);
  // Runs method(args...) through Call into *result (see
  // hostsim/lingo_driver.h: the value, and the result code when the method
  // failed); the args stay the caller's. A method that answers a result
  // code is no failure here: the caller reads it from *result.
  Outcome call(std::string_view method, std::span<const HostValue> args,
               hostsim::LingoResult* result);
  // Releases the scripting interface and the class instance and unloads
  // the module. The caller must have given back every value it holds.
  // Reports interface objects still alive and host resources not given back.
  Outcome close();

  hostsim::Host& host() { return host_; }

 private:
  std::string enumerateClasses(Guid* classId);
  std::string makeClassInstance(const Guid& classId);
  std::string registerModule(const Guid& classId);
  std::string createScriptingInterface(const Guid& classId);

  hostsim::Host host_;
  std::unique_ptr<loader::LoadedModule> module_;
  std::string modulePath_;
  std::vector<unsigned char> classInstance_;
  ClassDestroyFn destroyClass_ = nullptr;
  std::unique_ptr<hostsim::MethodTable> methods_;
  std::unique_ptr<hostsim::ScriptingInstance> scripting_;
};

}  // namespace client
