/*
 * Counts down the armed faults on each matching call. Several entries can share one operation
 * name; countdowns that end on the same call are all used up, and the entry armed first supplies
 * the answer.
 */
#include "hostsim/checks/fault_plan.h"

namespace hostsim {

void FaultPlan::failOn(const std::string& op, int k, Fault fault) {
  // The countdown fires on reaching exactly 0, so a start of 0 would go to -1 and miss it.
  if (k < 1) k = 1;
  armed_.emplace(op, Armed{k, false, fault});
}

void FaultPlan::failAlways(const std::string& op, Fault fault) {
  armed_.emplace(op, Armed{0, true, fault});
}

void FaultPlan::clear() { armed_.clear(); }

const Fault* FaultPlan::onCall(std::string_view op) {
  if (armed_.empty()) return nullptr;
  auto [first, last] = armed_.equal_range(op);
  const Fault* answer = nullptr;
  // Every armed entry counts this call, also when an earlier one fires.
  for (auto it = first; it != last;) {
    Armed& armed = it->second;
    if (armed.always) {
      if (answer == nullptr) {
        fired_ = armed.fault;
        answer = &fired_;
      }
      ++it;
      continue;
    }
    if (--armed.remaining == 0) {
      if (answer == nullptr) {
        // Copied because the entry is erased below; a pointer into the map would dangle.
        fired_ = armed.fault;
        answer = &fired_;
      }
      it = armed_.erase(it);
      continue;
    }
    ++it;
  }
  return answer;
}

const Fault* FaultPlan::onCall(std::string_view object, std::string_view operation) {
  if (armed_.empty()) return nullptr;
  std::string op;
  op.reserve(object.size() + 1 + operation.size());
  op.append(object).append(".").append(operation);
  return onCall(op);
}

}  // namespace hostsim
