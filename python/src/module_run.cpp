/*
 * Runs each request through one ModuleCalls object and sorts its outcome into three ways out:
 * nothing for success, a Refusal to return, or a thrown fault. Load, Save and Message all pass
 * their outcome through RefusalOf, so they share one mapping. The ModuleCalls object lives as long
 * as the ModuleRun, inside Parts.
 */
#include "python/src/module_run.h"

#include "client/forms/limit_text.h"
#include "client/session/module_calls.h"

namespace pystash {
namespace {

// The package's form of an outcome that is not success: a refusal, which
// becomes stashbox.Error, or a fault of the module, thrown.
std::optional<Refusal> RefusalOf(const client::Outcome& outcome) {
  using Kind = client::Outcome::Kind;
  switch (outcome.kind) {
    case Kind::kOk:
      return std::nullopt;
    case Kind::kRefused:
    case Kind::kDamaged:
    case Kind::kLimitBroken: {
      Refusal refusal;
      refusal.code = outcome.code;
      refusal.message = outcome.message;
      refusal.offset = outcome.damageOffset;
      if (outcome.kind == Kind::kDamaged) refusal.detail = outcome.damage;
      if (outcome.kind == Kind::kLimitBroken) refusal.detail = client::LimitText(outcome.limit);
      return refusal;
    }
    case Kind::kSystemFailure:
      throw SystemFault{outcome.system.error, outcome.system.name};
    case Kind::kBadInput:
    case Kind::kModuleFault:
      break;
  }
  // Bad input and module faults leave the switch by break and end here, as would a kind that the
  // switch does not list.
  throw ModuleFault{outcome.fault};
}

}  // namespace

struct ModuleRun::Parts {
  explicit Parts(const std::string& modulePath) : calls(modulePath) {}
  client::ModuleCalls calls;
};

ModuleRun::ModuleRun(const std::string& modulePath) : parts_(std::make_unique<Parts>(modulePath)) {}

// Defined here because unique_ptr can delete Parts only where the struct is complete.
ModuleRun::~ModuleRun() = default;

hostsim::Host& ModuleRun::host() { return parts_->calls.host(); }

std::optional<Refusal> ModuleRun::Load(std::string_view bytes, hostsim::HeldValue* value) {
  return RefusalOf(parts_->calls.LoadBytes(bytes, *value));
}

std::optional<Refusal> ModuleRun::Save(const HostValue& value, std::string* bytes) {
  return RefusalOf(parts_->calls.SaveBytes(value, bytes));
}

std::string ModuleRun::Message(int32_t code) {
  std::string text;
  // Called for its throw alone: a refusal is dropped, and the text goes back as the call left it.
  RefusalOf(parts_->calls.Message(code, &text));
  return text;
}

}  // namespace pystash
