// A step of the careful write that the system refused, as data: which
// step, errno (the Windows build's error mapped to one where one fits),
// and what the failure left of the file. The command's edge words it
// (cli/edge/command_result.h: "cannot OPERATION[ NAME]: CAUSE").
#pragma once

#include <string>
#include <utility>

#include "client/session/outcome.h"

namespace cli {

using SystemFailure = client::Outcome::System;
using Left = SystemFailure::Left;

inline SystemFailure StepFailed(int error, std::string operation, std::string name = {},
                                Left left = Left::kUnsaid) {
  SystemFailure failure;
  failure.operation = std::move(operation);
  failure.name = std::move(name);
  failure.error = error;
  failure.left = left;
  return failure;
}

}  // namespace cli
