/*
 * Reads a file's bytes for the explainer, has the module load the same file, and words the outcome
 * as one verdict. The module's load sets status and code; the explainer only adds an offset and a
 * reason. A name that holds no regular file is answered before either of them runs.
 */
#include "cli/file_examination.h"

#include "cli/exit_status.h"
#include "cli/file_kind.h"
#include "cli/piped_file.h"
#include "scripting/error_code.h"

namespace cli {

std::optional<FileDamage> Examination::damage() const {
  const std::optional<FileDamage>& found = explanation.damage;
  // A different code means the explainer stopped at another fault than the module did, so its
  // offset would explain the wrong error.
  if (status != kExitResultCode || !found || found->code != code) return std::nullopt;
  return found;
}

Examination examineFile(ModuleCalls& calls, const std::string& name) {
  Examination e;
  PipedFile piped;
  ModuleFile file = moduleFile(name, false);
  if (name == "-") {
    e.readable = piped.fillFromInput(calls.io(), &e.bytes);
    if (!e.readable) {
      e.status = kExitUsage;
      return e;
    }
    file = piped.moduleFile(kStandardInput);
  } else if (const std::optional<std::string> kind = notRegularFile(name)) {
    // The code the module's load gives for a name that holds no regular
    // file, without reading from it.
    e.shown = file.shown;
    e.status = kExitResultCode;
    e.code = error::kFileNotFound.value();
    e.cause = *kind + ", not a regular file";
    return e;
  } else {
    e.readable = readWholeFile(name, &e.bytes);
  }
  e.shown = file.shown;
  if (e.readable) e.explanation = explainFile(e.bytes);
  HeldValue value(calls.host());
  // The load runs even when a named file could not be read here, so the module still decides.
  e.status = calls.load(file, value, &e.code);
  return e;
}

std::string verdictText(ModuleCalls& calls, const Examination& examination) {
  const std::optional<std::string> message = calls.message(examination.code);
  if (!message) return {};
  std::string text = "error " + std::to_string(examination.code) + ": " + *message;
  if (const std::optional<FileDamage> damage = examination.damage()) {
    text += " (at byte " + std::to_string(damage->offset) + ": " + damage->what + ")";
  } else if (!examination.cause.empty()) {
    text += " (" + examination.cause + ")";
  }
  return text;
}

}  // namespace cli
