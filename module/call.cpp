// Call: the one operation the host calls for every Lingo call of the
// xtra's three methods.
#include "persist/load.h"
#include "persist/save.h"
#include "module/method_index.h"
#include "module/scripting_interface.h"
#include "scripting/error_message.h"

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
  ErrorCode code = error::kOk;
  try {
    switch (call->methodIndex) {
      case kSavePropsToDisk:
        code = SaveOperation(services_, call);
        break;
      case kLoadPropsFromDisk:
        code = LoadOperation(services_, call);
        break;
      case kStashBoxGetError:
        ErrorMessage(services_, RequestedCode(call), &call->result);
        break;
      default:
        break;  // not a method of this xtra: the result stays as the host set it
    }
  } catch (...) {
    // Nothing may leave the module toward the host; the operations below
    // only throw when the runtime runs out of memory.
    code = error::kMemory;
  }
  // A failure reaches the script as the integer code; the status of making
  // it is not looked at.
  if (code != error::kOk) services_.value->MakeIntegerValue(code.value(), &call->result);
  return kStatusOk;
}
