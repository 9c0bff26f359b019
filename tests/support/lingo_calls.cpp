/*
 * Turns text arguments into host values, passes them through the module's Call and gives the
 * result back as text. save and load build their arguments and go through callAndPrint, call and
 * run, while getError uses call and does its own conversion. run opens the scripting interface if
 * there is none yet and records the status that lastStatus reports.
 */
#include "lingo_calls.h"

#include "host/exports.h"
#include "hostsim/values/held_value.h"
#include "valuetext/windows1252.h"

HostStatus Lingo::open() {
  // Opening again keeps the existing interface; after a failed attempt scripting() is null, so the
  // next call tries again with a new instance.
  if (scripting() != nullptr) return kStatusOk;
  scripting_ = std::make_unique<hostsim::ScriptingInstance>(host_, &DllGetInterface);
  return scripting_->status();
}

void Lingo::close() { scripting_.reset(); }

hostsim::LingoResult Lingo::run(int32_t method, std::span<const HostValue> args) {
  if (scripting() == nullptr) {
    const HostStatus status = open();
    if (scripting() == nullptr) {
      ADD_FAILURE() << "no scripting interface: DllGetInterface answered " << status;
    }
  }
  hostsim::LingoResult result = hostsim::LingoDriver(host_, scripting()).call(method, args);
  lastStatus_ = result.status;
  return result;
}

HostValue Lingo::call(int32_t method, std::span<const HostValue> args) {
  // take moves the reference out of the temporary result, so the caller has to release the value.
  return run(method, args).value.take();
}

HostValue Lingo::call(int32_t method, std::initializer_list<std::string_view> argTexts) {
  hostsim::HeldArguments args(host_);
  for (std::string_view text : argTexts) args.add(host_.parse(text));
  return call(method, args.span());
}

HostValue Lingo::fileName(std::string_view file) {
  std::string bytes;
  std::string problem;
  if (!valuetext::Utf8ToWindows1252(file, &bytes, &problem)) {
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
  hostsim::HeldArguments args(host_);
  args.add(fileName(file));
  args.add(host_.parse(valueText));
  if (optionsText) args.add(host_.parse(*optionsText));
  return callAndPrint(kSave, args.span());
}

std::string Lingo::load(std::string_view file, std::optional<std::string_view> optionsText) {
  hostsim::HeldArguments args(host_);
  args.add(fileName(file));
  if (optionsText) args.add(host_.parse(*optionsText));
  return callAndPrint(kLoad, args.span());
}

std::string Lingo::getError(int32_t code) {
  HostValue result = call(kGetError, {std::to_string(code)});
  const std::optional<std::string> bytes = host_.stringOf(result);
  // A string is read as Windows-1252 bytes and converted, which leaves out the quotes that print
  // puts round it: file not found, where print gives "file not found" in quotes.
  std::string text = bytes ? valuetext::Windows1252ToUtf8(*bytes) : host_.print(result);
  host_.release(result);
  return text;
}

void LingoTest::SetUp() {
  HostTest::SetUp();
  ASSERT_EQ(lingo.open(), kStatusOk);
  // Clears what open logged, such as the service lookups, so that a test can compare the whole log
  // with its own calls.
  host.log().clear();
}

void LingoTest::TearDown() {
  lingo.close();
  HostTest::TearDown();
}
