/*
 * Builds each kind of outcome with only the fields that kind needs, leaving the others at their
 * defaults, and names the kinds.
 */
#include "client/session/outcome.h"

#include <utility>

namespace client {

// Also the starting point for kDamaged and kLimitBroken: ModuleCalls changes the kind afterwards
// and keeps the code set here.
Outcome Outcome::Refused(int32_t code, std::string file) {
  Outcome outcome;
  outcome.kind = Kind::kRefused;
  outcome.code = code;
  outcome.file = std::move(file);
  return outcome;
}

Outcome Outcome::Fault(std::string what, std::string file) {
  Outcome outcome;
  outcome.kind = Kind::kModuleFault;
  outcome.fault = std::move(what);
  outcome.file = std::move(file);
  return outcome;
}

Outcome Outcome::BadInput(Input input) {
  Outcome outcome;
  outcome.kind = Kind::kBadInput;
  outcome.input = std::move(input);
  return outcome;
}

Outcome Outcome::SystemFailure(std::string operation, std::string name, int error) {
  Outcome outcome;
  outcome.kind = Kind::kSystemFailure;
  // The members not listed keep their defaults: native is 0 and left is kUnsaid.
  outcome.system = {std::move(operation), std::move(name), error};
  return outcome;
}

std::string_view KindName(Outcome::Kind kind) {
  // Without a default case, compilers can warn when a new kind has no name here; a value outside
  // the enumerators falls through to "fault".
  switch (kind) {
    case Outcome::Kind::kOk:
      return "ok";
    case Outcome::Kind::kRefused:
      return "refused";
    case Outcome::Kind::kDamaged:
      return "damaged";
    case Outcome::Kind::kLimitBroken:
      return "limit";
    case Outcome::Kind::kBadInput:
      return "input";
    case Outcome::Kind::kSystemFailure:
      return "system";
    case Outcome::Kind::kModuleFault:
      return "fault";
  }
  return "fault";
}

}  // namespace client
