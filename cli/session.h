// One run of the command as a host: the reference host, the module loaded
// from its file, and the scripting interface on which Lingo calls run.
//
// open() does what a host does at start-up: it loads the module, walks the
// class enumeration, makes the class instance, registers the module and
// creates one scripting interface. call() runs one Lingo call of a method
// named in the module's method table. close() gives everything back and
// says what the module left behind.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/loader/module_loader.h"
#include "cli/method_table.h"
#include "host/class_info.h"
#include "host/interfaces.h"
#include "host/value.h"
#include "hostsim/host.h"

namespace cli {

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Each returns an empty text on success, otherwise what went wrong.
  std::string open(const std::string& modulePath);
  // Runs method(args...) through Call. The result holds one reference for
  // the caller, also when the method failed; the args stay the caller's.
  std::string call(std::string_view method, std::span<HostValue> args, HostValue* result);
  // True when the last call's result is an integer that Call made after the
  // method had given back everything it took: the way a failing method
  // answers its result code. An integer that a load read from its file is
  // made while the file is still open. False when nothing was logged.
  bool lastResultWasMadeByCall() const { return resultMadeByCall_; }
  // Releases the scripting interface and the class instance and unloads
  // the module. The caller must have given back every value it holds.
  // Reports interface objects still alive and host resources not given back.
  std::string close();

  hostsim::Host& host() { return host_; }

 private:
  std::string enumerateClasses(Guid* classId);
  std::string makeClassInstance(const Guid& classId);
  std::string registerModule(const Guid& classId);
  std::string createScriptingInterface(const Guid& classId);

  hostsim::Host host_;
  std::unique_ptr<loader::LoadedModule> module_;
  std::vector<unsigned char> classInstance_;
  ClassDestroyFn destroyClass_ = nullptr;
  std::unique_ptr<MethodTable> methods_;
  HostScriptingInterface* scripting_ = nullptr;
  bool resultMadeByCall_ = false;
};

}  // namespace cli
