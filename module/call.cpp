// Call: the one operation the host calls for every Lingo call of the
// xtra's three methods.
#include "context/error_message.h"
#include "context/no_throw.h"
#include "module/method_index.h"
#include "module/scripting_interface.h"
#include "persist/load.h"
#include "persist/save.h"

namespace {

// The code that stashBoxGetError was called with: the payload word of the
// first argument, taken as it is, whatever the value's type. A call
// without an argument asks for code 0.
ErrorCode RequestedCode(const CallInfo* call) {
  if (call->argCount < 1 || call->args == nullptr) return error::kOk;
  return ErrorCode(static_cast<int32_t>(call->args[0].payload));
}

}  // namespace

HostStatus SBX_CALL ScriptingInterface::Call(CallInfo* call) {
  // The operations below throw nothing themselves; a host that throws out
  // of one of its operations, or a runtime out of memory, ends the call as
  // lacking memory.
  const ErrorCode code = NoThrow(error::kMemory, [&] {
    switch (call->methodIndex) {
      case kSavePropsToDisk:
        return SaveOperation(services_, call);
      case kLoadPropsFromDisk:
        return LoadOperation(services_, call);
      case kStashBoxGetError:
        ErrorMessage(services_, RequestedCode(call), &call->result);
        return error::kOk;
      default:
        return error::kOk;  // not a method of this xtra: the result stays as the host set it
    }
  });
  // A failure reaches the script as the integer code; the status of making
  // it is not looked at.
  if (code != error::kOk) {
    NoThrowVoid([&] { services_.value->MakeIntegerValue(code.value(), &call->result); });
  }
  return kStatusOk;
}
