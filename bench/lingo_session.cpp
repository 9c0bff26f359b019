#include "bench/lingo_session.h"

#include <cstdlib>
#include <cstdio>

#include "host/exports.h"
#include "host/ids.h"

namespace bench {

LingoSession::LingoSession() {
  host_.log().enable(false);
  HostUnknown* object = nullptr;
  if (DllGetInterface(host_.xtra(), &kXtraClassId, &kScriptingInterfaceId, &object) != 0) {
    std::fprintf(stderr, "no scripting interface\n");
    std::abort();
  }
  scripting_ = static_cast<HostScriptingInterface*>(object);
}

LingoSession::~LingoSession() { scripting_->Release(); }

int LingoSession::Run(CallInfo& call) {
  call.result = kVoidValue;
  scripting_->Call(&call);
  ValueType type = kTypeVoid;
  host_.values()->GetValueType(&call.result, &type);
  return type == kTypeInteger ? static_cast<int32_t>(call.result.payload) : 0;
}

int LingoSession::Save(const std::string& file, const HostValue& value) {
  HostValue args[2];
  host_.values()->MakeStringValue(file.c_str(), &args[0]);
  args[1] = value;
  CallInfo call = {};
  call.methodIndex = 0;
  call.argCount = 2;
  call.args = args;
  const int code = Run(call);
  host_.values()->ReleaseValue(&args[0]);
  return code;
}

int LingoSession::Load(const std::string& file, HostValue* value) {
  HostValue name;
  host_.values()->MakeStringValue(file.c_str(), &name);
  CallInfo call = {};
  call.methodIndex = 1;
  call.argCount = 1;
  call.args = &name;
  const int code = Run(call);
  host_.values()->ReleaseValue(&name);
  *value = call.result;
  return code;
}

}  // namespace bench
