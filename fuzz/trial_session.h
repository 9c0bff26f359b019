// What every fuzz trial runs on: a session on the linked module (the
// strict reference host without its call log: a trial's log would only
// grow) and a trial file in a folder of this run's own.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "client/session/linked_session.h"
#include "host/exports.h"
#include "host/value.h"
#include "hostsim/host.h"
#include "hostsim/lingo_driver.h"

namespace fuzz {

using client::kLoadMethod;
using client::kSaveMethod;

// The module linked in (its code instrumented with the fuzzer), on the
// strict host without its call log, the ledger's baseline marked.
class Session : public client::LinkedSession {
 public:
  Session() : LinkedSession(&DllGetInterface, hostsim::HostMode::kStrict) {
    host().log().enable(false);
    host().ledger().markBaseline();
  }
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
