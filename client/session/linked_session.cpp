/*
 * Runs saves and loads through a driver built directly on the linked module's interface, with no
 * module file to open. Each call builds its arguments from the session's host and reduces the
 * driver's result to a code, where an absent failure code becomes 0.
 */
#include "client/session/linked_session.h"

#include <cstdio>
#include <cstdlib>

#include "hostsim/values/held_value.h"

namespace client {

LinkedSession::LinkedSession(DllGetInterfaceFn getInterface, hostsim::HostMode mode)
    : host_(mode), scripting_(host_, getInterface), lingo_(host_, scripting_.get()) {
  if (scripting_.get() == nullptr) {
    std::fprintf(stderr, "the linked module gave no scripting interface\n");
    std::abort();
  }
}

int32_t LinkedSession::Save(const std::string& file, const HostValue& value) {
  const HostValue args[] = {host_.makeString(file), value};
  const hostsim::LingoResult result = lingo_.call(kSaveMethod, args);
  // Only the file name was made here; the value stays the caller's and is not released.
  host_.release(args[0]);
  return result.failureCode.value_or(0);
}

int32_t LinkedSession::Load(const std::string& file, HostValue* value) {
  hostsim::HeldArguments args(host_);
  args.add(host_.makeString(file));
  hostsim::LingoResult result = lingo_.call(kLoadMethod, args.span());
  *value = result.value.take();
  return result.failureCode.value_or(0);
}

}  // namespace client
