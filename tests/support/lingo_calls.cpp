#include "lingo_calls.h"

#include <vector>

#include "host/exports.h"
#include "host/ids.h"
#include "hostsim/windows1252.h"

namespace {

// Values that the helper made, given back however the call ends.
class OwnedValues {
 public:
  explicit OwnedValues(hostsim::Host& host) : host_(host) {}
  ~OwnedValues() {
    for (HostValue& value : values_) host_.release(value);
  }
  void add(HostValue value) { values_.push_back(value); }
  std::span<const HostValue> span() const { return values_; }

 private:
  hostsim::Host& host_;
  std::vector<HostValue> values_;
};

}  // namespace

HostStatus Lingo::open() {
  if (scripting_ != nullptr) return kStatusOk;
  HostUnknown* object = nullptr;
  const HostStatus status =
      DllGetInterface(host_.xtra(), &kXtraClassId, &kScriptingInterfaceId, &object);
  scripting_ = static_cast<HostScriptingInterface*>(object);
  return status;
}

void Lingo::close() {
  if (scripting_ == nullptr) return;
  scripting_->Release();
  scripting_ = nullptr;
}

HostValue Lingo::call(int32_t method, std::span<const HostValue> args) {
  if (scripting_ == nullptr) {
    const HostStatus status = open();
    if (scripting_ == nullptr) {
      ADD_FAILURE() << "no scripting interface: DllGetInterface answered " << status;
      return kVoidValue;
    }
  }
  CallInfo info{};
  info.methodIndex = method;
  info.result = kVoidValue;
  info.argCount = static_cast<int32_t>(args.size());
  // The module reads the arguments but never writes them.
  info.args = const_cast<HostValue*>(args.data());
  lastStatus_ = scripting_->Call(&info);
  return info.result;
}

HostValue Lingo::call(int32_t method, std::initializer_list<std::string_view> argTexts) {
  OwnedValues args(host_);
  for (std::string_view text : argTexts) args.add(host_.parse(text));
  return call(method, args.span());
}

HostValue Lingo::fileName(std::string_view file) {
  std::string bytes;
  std::string problem;
  if (!hostsim::utf8ToWindows1252(file, &bytes, &problem)) {
    ADD_FAILURE() << "file name " << file << ": " << problem;
  }
  return host_.makeString(bytes);
}

std::string Lingo::callAndPrint(int32_t method, std::span<const HostValue> args) {
  HostValue result = call(method, args);
  std::string text = host_.print(result);
  host_.release(result);
  return text;
}

std::string Lingo::save(std::string_view file, std::string_view valueText,
                        std::optional<std::string_view> optionsText) {
  OwnedValues args(host_);
  args.add(fileName(file));
  args.add(host_.parse(valueText));
  if (optionsText) args.add(host_.parse(*optionsText));
  return callAndPrint(kSave, args.span());
}

std::string Lingo::load(std::string_view file, std::optional<std::string_view> optionsText) {
  OwnedValues args(host_);
  args.add(fileName(file));
  if (optionsText) args.add(host_.parse(*optionsText));
  return callAndPrint(kLoad, args.span());
}

std::string Lingo::getError(int32_t code) {
  HostValue result = call(kGetError, {std::to_string(code)});
  const std::optional<std::string> bytes = host_.stringOf(result);
  std::string text = bytes ? hostsim::windows1252ToUtf8(*bytes) : host_.print(result);
  host_.release(result);
  return text;
}

void LingoTest::SetUp() {
  HostTest::SetUp();
  ASSERT_EQ(lingo.open(), kStatusOk);
  host.log().clear();
}

void LingoTest::TearDown() {
  lingo.close();
  HostTest::TearDown();
}
