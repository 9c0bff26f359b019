/*
 * Runs one module method through the scripting interface and works out whether an integer result
 * is a value or a failure code. The call by name only looks up the index and passes on to the call
 * by index. ScriptingInstance obtains the interface that a driver can use, so it has to outlive
 * the calls made through it.
 */
#include "hostsim/lingo_driver.h"

namespace hostsim {
LingoDriver::LingoDriver(Host& host, HostScriptingInterface* scripting, const MethodTable* methods)
    : host_(host), scripting_(scripting), methods_(methods) {}

LingoResult LingoDriver::call(int32_t methodIndex, std::span<const HostValue> args) {
  LingoResult result(host_);
  if (scripting_ == nullptr) {
    result.status = kStatusNoInterface;
    return result;
  }
  CallInfo info{};
  info.methodIndex = methodIndex;
  info.result = kVoidValue;
  info.argCount = static_cast<int32_t>(args.size());
  // The module reads the arguments but never writes them.
  info.args = const_cast<HostValue*>(args.data());
  // Read before Call, so that an integer left over from an earlier call can't pass for this one's
  // code.
  const uint64_t madeBefore = host_.lastIntegerMade().made;
  result.status = scripting_->Call(&info);
  *result.value.slot() = info.result;
  const IntegerRecord& made = host_.lastIntegerMade();
  // Looked at without a host call, so that the call log ends with the
  // module's own calls.
  const std::optional<int32_t> number = host_.integerOf(result.value.get());
  // All conditions are needed. A load of a file holding 9002 makes its integer with the file
  // objects live, so no code is set; a missing file makes 9002 after they are gone, so failureCode
  // becomes 9002.
  if (number && made.made != madeBefore && !made.whileFileObjectsLive && *number == made.number) {
    result.failureCode = number;
  }
  return result;
}

std::optional<LingoResult> LingoDriver::call(std::string_view method,
                                             std::span<const HostValue> args) {
  if (methods_ == nullptr) return std::nullopt;
  const std::optional<int> index = methods_->indexOf(method);
  if (!index) return std::nullopt;
  return call(*index, args);
}

ScriptingInstance::ScriptingInstance(Host& host, DllGetInterfaceFn getInterface,
                                     const Guid& classId) {
  HostUnknown* object = nullptr;
  status_ = getInterface(host.xtra(), &classId, &kScriptingInterfaceId, &object);
  scripting_ = static_cast<HostScriptingInterface*>(object);
}

void ScriptingInstance::release() {
  if (scripting_ == nullptr) return;
  scripting_->Release();
  // Cleared so that the destructor, or a second release(), gives nothing back twice.
  scripting_ = nullptr;
}

}  // namespace hostsim
