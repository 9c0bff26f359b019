/*
 * Turns the host log of one clean run into a list of calls to fail, and runs the caller's trial
 * twice for each. A call is identified by its operation and its ordinal among that operation's
 * calls, counted from firstOp. The ledger's counts, taken as text before each trial, must read the
 * same after it.
 */
#include "tests/persist/fault_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace persist_test {
bool GivesBack(const std::string& op) {
  for (const char* word : {"Release", "Free", "Unlock", "Close"}) {
    if (op.find(word) != std::string::npos) return true;
  }
  return false;
}

bool AnswersNumber(const std::string& op) {
  return op == "file2.Exists" || op == "list.CountEntries" || op == "memory.HandleSize" ||
         op == "memory.ResizeHandle";
}

void FailEveryCallInTurn(hostsim::Host& host, const std::function<void()>& cleanRun,
                         std::string_view firstOp,
                         const std::function<void(const std::string& what)>& trial) {
  host.log().clear();
  cleanRun();
  const std::vector<std::string>& lines = host.log().lines();
  // The calls before firstOp are file location's, which has tests of its own.
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::string& l) { return l.rfind(firstOp, 0) == 0; });
  // A copy, since the trials run on the same host and its log may change under them.
  const std::vector<std::string> calls(first, lines.end());
  ASSERT_FALSE(calls.empty()) << "no call " << firstOp;

  std::map<std::string, int> seen;
  for (const std::string& line : calls) {
    const std::string op = OperationOf(line);
    if (GivesBack(op)) continue;
    // For the calls A, B, A the second A gets k = 2.
    const int k = ++seen[op];
    for (bool null : {true, false}) {
      const std::string before = CountsText(host.ledger().counts());
      // Drops the previous trial's fault, so that one call fails at a time.
      host.faults().clear();
      host.faults().failOn(op, k, {AnswersNumber(op) ? 0 : kStatusFailed, null});
      const std::string what = op + " #" + std::to_string(k) + (null ? " (null)" : "");
      trial(what);
      EXPECT_EQ(CountsText(host.ledger().counts()), before) << what;
    }
  }
  // The last fault would otherwise stay set for the caller's next steps.
  host.faults().clear();
}

}  // namespace persist_test
