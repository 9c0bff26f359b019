/*
 * Calls the module's save and load through the host's Lingo driver and turns each result into a
 * code, 0 where the call reports no failure. The members are built in the order host_, scripting_,
 * lingo_, as the later ones are given the earlier ones.
 */
#include "bench/lingo_session.h"

#include <cstdio>
#include <cstdlib>

#include "host/exports.h"
#include "hostsim/held_value.h"

namespace bench {
namespace {

constexpr int32_t kSaveMethod = 0;  // savePropsToDisk
constexpr int32_t kLoadMethod = 1;  // loadPropsFromDisk

}  // namespace

LingoSession::LingoSession(hostsim::HostMode mode)
    : host_(mode),
      scripting_(host_, &DllGetInterface),
      lingo_(host_, scripting_.get()) {
  if (scripting_.get() == nullptr) {
    std::fprintf(stderr, "no scripting interface\n");
    std::abort();
  }
}

int LingoSession::Save(const std::string& file, const HostValue& value) {
  // Only the file name is made here and released below; value stays the caller's.
  const HostValue args[] = {host_.makeString(file), value};
  const hostsim::LingoResult result = lingo_.call(kSaveMethod, args);
  host_.release(args[0]);
  return result.failureCode.value_or(0);
}

// *value is overwritten on a failure too, as the result is taken before its code is looked at.
int LingoSession::Load(const std::string& file, HostValue* value) {
  hostsim::HeldArguments args(host_);
  args.add(host_.makeString(file));
  hostsim::LingoResult result = lingo_.call(kLoadMethod, args.span());
  *value = result.value.take();
  return result.failureCode.value_or(0);
}

}  // namespace bench
