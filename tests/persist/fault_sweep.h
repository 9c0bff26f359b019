// Failing every host call of one operation in turn: the operation is run
// once cleanly to learn its calls, then once for each call from `firstOp`
// on, with that call failed (handing out null, and then doing its work but
// answering a failure). After each run the ledger must be where it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tests/persist/persist_fixture.h"

namespace persist_test {

// A value of every kind, nested, with an upper byte in a string and a
// symbol used twice.
inline constexpr const char* kEveryKindValue =
    "[#a: \"caf\xC3\xA9\", #b: [1, 2.5, point(1, 2), rect(1, 2, 3, 4), [:]], "
    "#c: media5(x\"01\"), #d: media20(x\"0203\"), #e: pair11(1, 2), #f: short12(1), "
    "#g: short16(2), #h: short17(3), #i: quad18(x\"01020304\"), #j: double19(1.5), "
    "#k: opaque(4), #l: VOID, #a: #b]";

// Operations that give something back (Release, Free, Unlock, Close):
// failing them is the host's own leak, so the sweeps leave them be.
bool GivesBack(const std::string& op);
// Operations that answer a number instead of a status; they fail by
// answering 0.
bool AnswersNumber(const std::string& op);

// trial runs the operation and checks its answer; `what` names the failed
// call for messages.
void FailEveryCallInTurn(hostsim::Host& host, const std::function<void()>& cleanRun,
                         std::string_view firstOp,
                         const std::function<void(const std::string& what)>& trial);

}  // namespace persist_test
