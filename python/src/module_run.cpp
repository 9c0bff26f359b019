/*
 * Runs the module's methods on a session that lives as long as the ModuleRun, and sorts the
 * outcomes in two: an answer with a failure code becomes a Refusal, while a call that could not
 * run, or a host that could not be set up, throws ModuleFault. Files pass through the host's
 * memory under one fixed name, put there before a load and taken out after a save. The extension
 * drops the interpreter lock around Load and Save, so nothing here may touch a Python object.
 */
#include "python/src/module_run.h"

#include "client/inspect/file_explainer.h"
#include "client/session/lingo_call.h"
#include "client/session/session.h"
#include "hostsim/save_limits.h"

namespace pystash {
namespace {

// The one file a call uses, which the host serves from memory.
constexpr const char* kFileName = "stashbox-python.sbx";

// Has to come before the module call that uses the name. Load hands over the bytes to be read;
// Save passes nullopt, having no content yet.
void serve(hostsim::Host& host, std::optional<std::string> bytes) {
  if (!host.serveFromMemory(kFileName, std::move(bytes))) {
    throw ModuleFault{"the reference host cannot serve a file from memory on this platform"};
  }
}

}  // namespace

struct ModuleRun::Parts {
  client::Session session{hostsim::HostMode::kLean};
};

ModuleRun::ModuleRun(const std::string& modulePath) : parts_(std::make_unique<Parts>()) {
  const client::CallResult opened = parts_->session.open(modulePath);
  if (!opened.ok()) throw ModuleFault{opened.message};
}

// Defined here because unique_ptr can delete Parts only where the type is complete.
ModuleRun::~ModuleRun() = default;

hostsim::Host& ModuleRun::host() { return parts_->session.host(); }

std::optional<Refusal> ModuleRun::Load(std::string_view bytes, hostsim::HeldValue* value) {
  hostsim::Host& h = host();
  serve(h, std::string(bytes));
  hostsim::HeldArguments args(h);
  args.add(h.makeString(kFileName));
  hostsim::LingoResult result(h);
  const client::CallResult ran = parts_->session.call("loadPropsFromDisk", args.span(), &result);
  // Two layers can fail: ran tells whether the call took place at all, result what the module
  // answered.
  if (!ran.ok()) throw ModuleFault{ran.message};
  if (!result.failed()) {
    *value = std::move(result.value);
    return std::nullopt;
  }
  Refusal refusal;
  refusal.code = *result.failureCode;
  refusal.message = Message(refusal.code);
  // Where the damage lies, when the format's walk finds the module's code
  // in the bytes alone: a host's refusal has no place.
  const client::FileExplanation explanation = client::ExplainBytes(bytes);
  // If the module answers 9000 for memory and the walk stops on another code, offset stays unset
  // and detail empty, and Python sees None for the offset.
  if (explanation.damage && explanation.damage->code == refusal.code) {
    refusal.offset = explanation.damage->offset;
    refusal.detail = explanation.damage->what;
  }
  return refusal;
}

std::optional<Refusal> ModuleRun::Save(const HostValue& value, std::string* bytes) {
  hostsim::Host& h = host();
  serve(h, std::nullopt);
  hostsim::HeldValue name(h, h.makeString(kFileName));
  // The array only borrows both values: name keeps the string until the method returns, and value
  // remains the caller's.
  const HostValue args[] = {name.get(), value};
  hostsim::LingoResult result(h);
  const client::CallResult ran = parts_->session.call("savePropsToDisk", args, &result);
  if (!ran.ok()) throw ModuleFault{ran.message};
  if (result.failed()) {
    Refusal refusal;
    refusal.code = *result.failureCode;
    refusal.message = Message(refusal.code);
    refusal.detail = hostsim::BrokenSaveLimit(h, value).value_or("");
    return refusal;
  }
  // Taken only after a success. A missing file has no result code to report, so it is a fault and
  // not a refusal.
  std::optional<std::string> saved = h.takeMemoryFile(kFileName);
  if (!saved) throw ModuleFault{"the save answered success but left no file"};
  *bytes = std::move(*saved);
  return std::nullopt;
}

// Load and Save call this while their own failed result is still held, so it keeps its answer in a
// separate one.
std::string ModuleRun::Message(int32_t code) {
  hostsim::Host& h = host();
  HostValue number = kVoidValue;
  h.values()->MakeIntegerValue(code, &number);
  hostsim::HeldValue argument(h, number);
  const HostValue args[] = {argument.get()};
  hostsim::LingoResult result(h);
  const client::CallResult ran = parts_->session.call("stashBoxGetError", args, &result);
  if (!ran.ok()) throw ModuleFault{ran.message};
  return client::StringResult(h, result.value.get()).value_or("");
}

}  // namespace pystash
