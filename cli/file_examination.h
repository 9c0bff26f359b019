// One file read twice: by the explainer, field by field, and by the module's
// load, whose result is the verdict. The explainer says where the damage
// lies; the code is always the one the module gave.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/file_explainer.h"
#include "cli/module_calls.h"

namespace cli {

struct Examination {
  std::string shown;      // the file as messages name it
  bool readable = false;  // the command could read the bytes
  std::string bytes;
  FileExplanation explanation;
  int status = 0;    // of the module's load (cli/exit_status.h)
  int32_t code = 0;  // with kExitResultCode
  // What the command found itself when it answered without the module.
  std::string cause;
  // The damage that the explainer found and that gives the module's code.
  std::optional<FileDamage> damage() const;
};

// FILE, or "-" for standard input.
Examination examineFile(ModuleCalls& calls, const std::string& name);

// "error CODE: MESSAGE (at byte N: WHAT)", or empty when no message came.
std::string verdictText(ModuleCalls& calls, const Examination& examination);

}  // namespace cli
