// The one driver of Lingo calls: what a host does for every Lingo call of
// a module's method. It builds the CallInfo, runs the scripting
// interface's Call, and hands back the result as a held value together
// with what the call came to.
//
// The command, the benchmarks, the fuzz targets and the tests all call the
// module through it. It works the same whether the module's code is linked
// in (pass DllGetInterface itself) or loaded from its file (pass the export
// that the loader found):
//
//   hostsim::Host host;
//   hostsim::ScriptingInstance scripting(host, &DllGetInterface);
//   hostsim::LingoDriver lingo(host, scripting.get());
//   hostsim::HeldArguments args(host);
//   args.add(host.makeString("prefs.sav"));
//   hostsim::LingoResult r = lingo.call(kLoadMethodIndex, args.span());
//   if (r.failed()) { ... *r.failureCode is the result code ... }
//   else            { ... r.value.get() is the value the file holds ... }
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/exports.h"
#include "host/ids.h"
#include "host/interfaces.h"
#include "host/status.h"
#include "host/value.h"
#include "hostsim/host.h"
#include "hostsim/method_table.h"
#include "hostsim/values/held_value.h"

namespace hostsim {

// What one Lingo call came to.
struct LingoResult {
  explicit LingoResult(Host& host) : value(host) {}

  // What Call itself answered: a host status, kStatusOk unless the module
  // could not run the call at all.
  HostStatus status = kStatusOk;
  // The call's result, holding one reference: VOID, the loaded value, a
  // message, or the integer result code of a failed call.
  HeldValue value;
  // Set when the method failed and Call answered its result code as the
  // result: the integer was made after the operation had given back its
  // file objects. Unset on success, also for a load whose file holds an
  // integer (9002 included), which was made while the file was still held.
  std::optional<int32_t> failureCode;

  bool failed() const { return failureCode.has_value(); }
};

class LingoDriver {
 public:
  // Drives `scripting`, which stays the caller's (no reference is taken or
  // given back). `methods`, when given, must outlive the driver; it lets
  // calls name their method.
  LingoDriver(Host& host, HostScriptingInterface* scripting, const MethodTable* methods = nullptr);

  // Runs the method at `methodIndex` of the module's method table with
  // `args`, which stay the caller's: the module reads them and never keeps
  // or releases them.
  LingoResult call(int32_t methodIndex, std::span<const HostValue> args);
  // The same by the method's Lingo name (case-insensitive); nothing when
  // there is no method table or it has no such method.
  std::optional<LingoResult> call(std::string_view method, std::span<const HostValue> args);

  Host& host() { return host_; }
  HostScriptingInterface* scripting() const { return scripting_; }

 private:
  Host& host_;
  HostScriptingInterface* scripting_;
  const MethodTable* methods_;
};

// A scripting interface obtained from a module's DllGetInterface on the
// host's xtra instance, released when this goes (or on release()).
class ScriptingInstance {
 public:
  // `classId` is the class that the module's class enumeration named.
  ScriptingInstance(Host& host, DllGetInterfaceFn getInterface, const Guid& classId = kXtraClassId);
  ~ScriptingInstance() { release(); }
  ScriptingInstance(const ScriptingInstance&) = delete;
  ScriptingInstance& operator=(const ScriptingInstance&) = delete;

  // What DllGetInterface answered.
  HostStatus status() const { return status_; }
  // Null when DllGetInterface gave nothing.
  HostScriptingInterface* get() const { return scripting_; }
  void release();

 private:
  HostScriptingInterface* scripting_ = nullptr;
  HostStatus status_ = kStatusOk;
};

}  // namespace hostsim
