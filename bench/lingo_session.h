// A reference host with the module's scripting interface, set up for
// benchmarks: call log off, values built from value text.
#pragma once

#include <string>

#include "host/interfaces.h"
#include "hostsim/host.h"

namespace bench {

class LingoSession {
 public:
  LingoSession();
  ~LingoSession();
  LingoSession(const LingoSession&) = delete;
  LingoSession& operator=(const LingoSession&) = delete;

  hostsim::Host& host() { return host_; }

  // savePropsToDisk(file, value); returns the result code, 0 on success.
  int Save(const std::string& file, const HostValue& value);
  // loadPropsFromDisk(file); on success *value holds the loaded value.
  int Load(const std::string& file, HostValue* value);

 private:
  int Run(CallInfo& call);

  hostsim::Host host_;
  HostScriptingInterface* scripting_ = nullptr;
};

}  // namespace bench
