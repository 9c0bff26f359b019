// What every fuzz trial runs on: the strict reference host without its
// call log (a trial's log would only grow), the module's scripting
// interface on it, the one driver of Lingo calls, and a trial file in a
// folder of this run's own.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/exports.h"
#include "host/value.h"
#include "hostsim/host.h"
#include "hostsim/lingo_driver.h"

namespace fuzz {

inline constexpr int32_t kSaveMethod = 0;  // savePropsToDisk
inline constexpr int32_t kLoadMethod = 1;  // loadPropsFromDisk

struct Session {
  Session() : scripting(host, &DllGetInterface), lingo(host, scripting.get()) {
    host.log().enable(false);
    host.ledger().markBaseline();
  }
  hostsim::Host host;
  hostsim::ScriptingInstance scripting;
  hostsim::LingoDriver lingo;
};

// One session for the whole run, as a host keeps an xtra loaded.
Session& TheSession();

// The trial file, in a folder that is removed at exit.
const std::string& TrialFile();

// Runs the method on `session` with the trial file and `more` (which stay
// the caller's) as its arguments.
hostsim::LingoResult CallOnTrialFile(Session& session, int32_t method,
                                     std::span<const HostValue> more);

// Aborts with the message and the ledger's report when the session's
// ledger is not at its baseline.
void RequireBaseline(Session& session, const std::string& after);

}  // namespace fuzz
