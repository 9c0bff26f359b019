/*
 * Passes bytes to the module's load and value text to its save, both by way of the one trial file
 * and the shared session. LoadBytes overwrites that file on each call, and SavedBytes copies its
 * contents out before returning. A call without a failure code counts as 0.
 */
#include "fuzz/load_target.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>

#include "fuzz/trial_session.h"
#include "hostsim/host.h"

namespace fuzz {

int LoadBytes(const uint8_t* data, size_t size) {
  {
    // The scope closes the stream, so all the bytes are flushed before the load call.
    std::ofstream out(TrialFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Session& session = TheSession();
  int code;
  {
    // The result goes out of scope before RequireBaseline, as a loaded value still held would show
    // in the ledger.
    const hostsim::LingoResult done = CallOnTrialFile(session, kLoadMethod, {});
    code = done.failureCode.value_or(0);
  }
  RequireBaseline(session, "load (code " + std::to_string(code) + ")");
  return code;
}

std::string SavedBytes(const std::string& valueText) {
  Session& session = TheSession();
  hostsim::Host& host = session.host();
  const HostValue value = host.parse(valueText);
  int code;
  {
    const hostsim::LingoResult done = CallOnTrialFile(session, kSaveMethod, std::span(&value, 1));
    code = done.failureCode.value_or(0);
  }
  host.release(value);
  if (code != 0) {
    std::fprintf(stderr, "seed %s did not save: %d\n", valueText.c_str(), code);
    std::abort();
  }
  std::ifstream in(TrialFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fuzz
