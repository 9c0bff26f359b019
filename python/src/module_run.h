// One call of the module from Python, on a reference host of its own: the
// lean host, the module opened on it as a host opens it, the file served
// from memory, and the session given back when the call ends. No call's
// symbols, values or memory reach another.
//
// This file's body is where the package meets the layer that runs the
// module for programs (client::ModuleCalls and the outcome it answers,
// turned here into a refusal or a fault); the rest of
// the package knows the host alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/value.h"
#include "hostsim/host.h"
#include "hostsim/values/held_value.h"

namespace pystash {

// What a refused call came to: the module's result code and message, and
// where known the byte where a file's damage lies and what lies there, or
// the limit of the file that a value breaks.
struct Refusal {
  int32_t code = 0;
  std::string message;
  std::optional<uint64_t> offset;
  std::string detail;
};

// The module could not be loaded or set up, or broke the host's rules:
// stashbox.ModuleFault.
struct ModuleFault {
  std::string what;
};

// The system refused what a call needed: OSError with its errno and name.
struct SystemFault {
  int error = 0;
  std::string name;
};

class ModuleRun {
 public:
  // The module file at modulePath, opened by the first call; every call
  // throws ModuleFault when the module cannot be used.
  explicit ModuleRun(const std::string& modulePath);
  ~ModuleRun();
  ModuleRun(const ModuleRun&) = delete;
  ModuleRun& operator=(const ModuleRun&) = delete;

  hostsim::Host& host();

  // The module's load of a file of these bytes, into *value; or the
  // refusal, with the damage's place when the bytes show it.
  std::optional<Refusal> Load(std::string_view bytes, hostsim::HeldValue* value);
  // The module's save of the value (which stays the caller's) into *bytes;
  // or the refusal, naming the limit that the value breaks.
  std::optional<Refusal> Save(const HostValue& value, std::string* bytes);
  // The module's message for a result code.
  std::string Message(int32_t code);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace pystash
