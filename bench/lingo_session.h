// A reference host with the module's scripting interface, set up for
// benchmarks: the lean host (or the strict one, to weigh what its checks
// cost), and the module called through the host's
// driver of Lingo calls.
#pragma once

#include <string>

#include "host/interfaces.h"
#include "hostsim/host.h"
#include "hostsim/lingo_driver.h"

namespace bench {

class LingoSession {
 public:
  explicit LingoSession(hostsim::HostMode mode = hostsim::HostMode::kLean);
  LingoSession(const LingoSession&) = delete;
  LingoSession& operator=(const LingoSession&) = delete;

  hostsim::Host& host() { return host_; }

  // savePropsToDisk(file, value); returns the result code, 0 on success.
  int Save(const std::string& file, const HostValue& value);
  // loadPropsFromDisk(file); on success *value holds the loaded value.
  int Load(const std::string& file, HostValue* value);

 private:
  hostsim::Host host_;
  hostsim::ScriptingInstance scripting_;
  hostsim::LingoDriver lingo_;
};

}  // namespace bench
