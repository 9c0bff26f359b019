/*
 * Finds out what the module makes of a file and, when it refuses the file, where and why. Two
 * readings are set side by side: the module's own load, which gives the result code, and a walk
 * over the bytes, which finds the place of the damage. The walk's finding is used as the
 * explanation of a load only when the codes fit together. ExamineFile does both and keeps the
 * results in an Examination, which Verdict puts into words; LoadExplained is the shorter way for
 * commands that want the value, and walks only after a failed load.
 */
#include "cli/commands/file_examination.h"

#include <sstream>

#include "cli/careful_write/piped_file.h"
#include "cli/careful_write/read_lock.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/inspect/file_source.h"
#include "client/session/file_kind.h"
#include "client/session/open_problem.h"
#include "context/error_code.h"
#include "persist/saved_value_format.h"
#include "valuetext/grouped_number.h"

using client::ExplainFile;
using client::ExplainOptions;
using client::FileBytes;
using client::FileDamage;
using client::FileVerdict;
using client::ModuleCalls;
using client::ModuleFile;
using client::ModuleFileFor;
using client::NotRegularFile;
using client::OpenProblem;
using hostsim::HeldValue;

namespace cli {
namespace {

// Why the module cannot take the name, in the words of the command's own
// check, or empty when it can.
std::string NameProblem(hostsim::Host& host, const std::string& name) {
  // The check writes its message to a stream, which is caught here instead of reaching the user.
  // Only the first line is kept, and its opening is swapped: "stashbox: FILE is too long" would
  // become "the name is too long".
  std::ostringstream said;
  HeldValue argument(host);
  if (FileNameArgument(host, name, argument.slot(), said)) return {};
  std::string line = said.str();
  line = line.substr(0, line.find('\n'));
  const std::string prefix = "stashbox: FILE ";
  if (line.rfind(prefix, 0) == 0) return "the name " + line.substr(prefix.size());
  return line;
}

// Reads bytes 4 to 7 as a big-endian number: 00 00 01 2C gives 300. A source too short or
// unreadable gives 0, which keeps Verdict from speaking of a declared size.
uint32_t TablePosition(ByteSource& source) {
  uint8_t bytes[4];
  if (source.Size() < 8 || !source.Read(4, bytes, 4)) return 0;
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

std::optional<FileDamage> Examination::damage() const {
  const std::optional<FileDamage>& found = walk.damage;
  // Damage with another code than the load gave would explain a different failure, so it is held
  // back here. It stays in walk.damage, where Verdict looks at it for the memory case.
  if (status != kExitResultCode || !found || found->code != code) return std::nullopt;
  return found;
}

Examination ExamineFile(ModuleCalls& calls, Streams& io, const std::string& name,
                        const ExplainOptions& options, std::ostream* out, bool prefsFolder) {
  Examination e;
  PipedFile piped;
  // Declared at the top so that the lock lasts until the function returns, over both the walk and
  // the module's load.
  ReadLock lock;
  ModuleFile file = ModuleFileFor(name, prefsFolder);
  e.shown = file.shown;
  if (name == "-") {
    // Standard input is kept whole, for the module and the walk.
    if (const int status = piped.fillFromInput(io); status != kExitOk) {
      e.status = status;
      return e;
    }
    file = piped.ModuleFileFor(kStandardInput);
    e.shown = file.shown;
    MemoryBytes source(piped.bytes().data(), piped.bytes().size());
    e.walk = ExplainFile(source, options, out);
    e.walked = true;
    e.tablePosition = TablePosition(source);
  } else if (const std::optional<client::FileKind> kind = NotRegularFile(e.shown)) {
    // The code the module's load gives for a name that holds no regular
    // file, without reading from it.
    e.code = error::kFileNotFound.value();
    e.load = CallResult::Code(e.code, e.shown);
    if (const CallResult asked = calls.Message(e.code, &e.load.message); !asked.ok())
      e.load = asked;
    e.status = e.load.status;
    e.cause = FileKindWords(*kind) + ", not a regular file";
    return e;
  } else if (const std::string problem = NameProblem(calls.host(), name); !problem.empty()) {
    e.status = kExitUsage;
    e.cause = problem;
    e.load = CallResult::Usage(problem, e.shown);
    return e;
  } else {
    // Walked and loaded under the reader's lock, as one file.
    if (const CallResult locked = lock.Take(file); !locked.ok()) {
      e.load = locked;
      e.status = locked.status;
      return e;
    }
    file = lock.fileToLoad();
    FileBytes source;
    // The bytes are read where the module reads them.
    if (source.open(file.prefsFolder ? file.shown : file.name)) {
      e.walk = ExplainFile(source, options, out);
      e.walked = true;
      e.tablePosition = TablePosition(source);
    }
  }
  HeldValue value(calls.host());
  e.load = piped.inMemory() && name == "-" ? piped.LoadFromMemory(calls, value)
                                           : CallResult(calls.Load(file, value));
  e.status = e.load.status;
  // 0 stands for a load that gave no code.
  e.code = e.load.code.value_or(0);
  if (e.status == kExitResultCode && !e.walked) {
    if (const int error = OpenProblem(e.shown); error != 0) e.cause = SystemCauseWords(error);
  }
  return e;
}

CallResult LoadExplained(ModuleCalls& calls, const ModuleFile& file, HeldValue& value) {
  CallResult loaded = LoadLocked(calls, file, value);
  // Success, a failure without a code, and a result that already has a detail need no walk.
  if (!loaded.code || !loaded.detail.empty()) return loaded;
  FileBytes source;
  if (!source.open(file.prefsFolder ? file.shown : file.name)) return loaded;
  // The null stream makes this walk a silent one: only its verdict is wanted, not the field lines.
  const FileVerdict walk = ExplainFile(source, ExplainOptions{}, nullptr);
  if (walk.damage && walk.damage->code == *loaded.code) {
    loaded.detail = "at byte " + std::to_string(walk.damage->offset) + ": " + walk.damage->what;
  }
  return loaded;
}

// The input must have been filled already. Input held in memory loads from there; otherwise it
// loads as a file, with the same explanation of damage.
CallResult LoadPiped(ModuleCalls& calls, PipedFile& piped, HeldValue& value) {
  if (piped.inMemory()) return piped.LoadFromMemory(calls, value);
  return LoadExplained(calls, piped.ModuleFileFor(kStandardInput), value);
}

CallResult Verdict(const Examination& examination) {
  CallResult verdict = examination.load;
  verdict.file = examination.shown;
  // Damage that matches the load's code comes first. The memory case below is one where the codes
  // differ, so damage() gives nothing and the walk is asked directly; its test on tablePosition
  // also keeps the subtraction from going below zero. Anything else gets the cause, which may be
  // empty.
  if (const std::optional<FileDamage> damage = examination.damage()) {
    verdict.detail = "at byte " + std::to_string(damage->offset) + ": " + damage->what;
  } else if (const std::optional<FileDamage>& found = examination.walk.damage;
             found && examination.code == error::kMemory.value() &&
             examination.tablePosition > format::kValueOffset) {
    // The module asks for the memory that the header declares before it
    // reads a byte of the damage.
    verdict.detail = "the file declares a value of " +
                     valuetext::GroupedNumber(examination.tablePosition - format::kValueOffset) +
                     " bytes, more than the host's memory holds; damaged at byte " +
                     std::to_string(found->offset) + ": " + found->what;
  } else {
    verdict.detail = examination.cause;
  }
  return verdict;
}

}  // namespace cli
