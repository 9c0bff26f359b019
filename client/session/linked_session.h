// A session on a module linked into the program rather than loaded from
// its file: for the programs that measure or fuzz the module's own code
// (the benchmark, the fuzz targets), which link its objects so that the
// compiler sees them (a fuzzer's coverage, a profile's symbols) and which
// pay no class walk per session. The command, the page's API and the
// Python package use Session, which loads the module as a host does.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/exports.h"
#include "host/value.h"
#include "hostsim/host.h"
#include "hostsim/lingo_driver.h"

namespace client {

inline constexpr int32_t kSaveMethod = 0;   // savePropsToDisk
inline constexpr int32_t kLoadMethod = 1;   // loadPropsFromDisk
inline constexpr int32_t kErrorMethod = 2;  // stashBoxGetError

class LinkedSession {
 public:
  // `getInterface` is the module's DllGetInterface; aborts when it gives no
  // scripting interface (a program of the build that cannot go on).
  LinkedSession(DllGetInterfaceFn getInterface, hostsim::HostMode mode);
  LinkedSession(const LinkedSession&) = delete;
  LinkedSession& operator=(const LinkedSession&) = delete;

  hostsim::Host& host() { return host_; }

  // The method by its index in the method table; the args stay the caller's.
  hostsim::LingoResult Call(int32_t method, std::span<const HostValue> args) {
    return lingo_.call(method, args);
  }
  // savePropsToDisk(file, value): the result code, 0 on success.
  int32_t Save(const std::string& file, const HostValue& value);
  // loadPropsFromDisk(file): the result code, 0 on success with the loaded
  // value in *value (the caller's to release).
  int32_t Load(const std::string& file, HostValue* value);

 private:
  hostsim::Host host_;
  hostsim::ScriptingInstance scripting_;
  hostsim::LingoDriver lingo_;
};

}  // namespace client
