#include "cli/commands/output_routing.h"

#include <optional>
#include <utility>
#include <vector>

#include "cli/careful_write/output_file.h"
#include "cli/commands/same_file.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "client/session/file_kind.h"
#include "cli/edge/value_arguments.h"
#include "client/session/module_location.h"

using client::ModuleFileFor;
using client::NotRegularFile;

namespace cli {
namespace {

const Parameter* ParameterOf(const Subcommand& row, const std::string& key) {
  for (const Parameter& p : row.parameters) {
    if (p.Key() == key) return &p;
  }
  return nullptr;
}

bool InPrefsFolder(const Subcommand& row, const Invocation& in) {
  return ParameterOf(row, "--prefs-folder") != nullptr && in.Flag("--prefs-folder");
}

// The word of an input that names the file -o would write, if any: the
// output would be replaced before (or while) it is read.
std::optional<std::string> InputAt(const Subcommand& row, const Invocation& in,
                                   const std::string& output) {
  for (const std::string& key : row.inputs) {
    const Parameter* p = ParameterOf(row, key);
    const std::vector<std::string> words = p->kind == Parameter::Kind::kArguments
                                               ? in.Texts(key)
                                               : std::vector<std::string>{in.Text(key)};
    for (const std::string& word : words) {
      if (word == "-") continue;
      if (ReadsFile(ModuleFileFor(word, InPrefsFolder(row, in)).shown, output)) return word;
    }
  }
  return std::nullopt;
}

}  // namespace

OutputRouting::OutputRouting(const Subcommand& row, const Invocation& in, bool given,
                             std::string output)
    : row_(row), in_(in), given_(given), output_(std::move(output)) {
  const bool changesFile = row.changesFile && in.Text("FILE") != "-";
  // -o OUT of a subcommand that changes FILE: the changed file goes to OUT
  // and FILE stays, unless OUT is FILE itself.
  if (changesFile && given_ &&
      !SameFile(ModuleFileFor(in.Text("FILE"), InPrefsFolder(row, in)).shown, output_)) {
    changedOutput_ = output_;
  }
  // A changed file for a FIFO or a device goes there as standard output's
  // bytes do, written straight to it.
  const bool changedToStream =
      !changedOutput_.empty() && changedOutput_ != "-" && NotRegularFile(changedOutput_);
  if (changedToStream) changedOutput_ = "-";
  // Otherwise -o OUT: the output is kept and written once the subcommand is
  // done.
  toFile_ =
      given_ && output_ != "-" && ((changedOutput_.empty() && !changesFile) || changedToStream);
  bytesOut_ = (row.writesFileBytes && in.Text("FILE") == "-" && !toFile_) ||
              (row.changesFile && changedOutput_ == "-" && !toFile_);
}

std::string OutputRouting::problem() const {
  if (!given_) return {};
  if (row_.name == "save" && in_.Text("FILE") != "-") {
    return "save writes FILE itself; -o takes the file's bytes when FILE is - "
           "(stashbox save - VALUE -o OUT)";
  }
  if (output_ == "-") return {};
  if (const std::optional<std::string> input = InputAt(row_, in_, output_)) {
    return "-o " + output_ + " names the file that " + row_.name + " reads (" + *input +
           "); give another output file";
  }
  return {};
}

Streams OutputRouting::streamsFor(Streams& io) {
  return {io.in, toFile_ ? kept_ : io.out, io.err, io.outIsTerminal && !toFile_, io.inIsTerminal};
}

int OutputRouting::finish(int status, std::ostream& err) {
  // A subcommand that failed leaves the file as it was, unless it is a
  // report that failed only in what it reports (check, diff, explain of a
  // damaged file).
  if (toFile_ && (status == kExitOk || (status != kExitModuleFault && !kept_.str().empty()))) {
    const CallResult written = WriteOutputFile(output_, kept_.str());
    if (const int reported = Report(written, err); !written.ok()) status = reported;
  }
  return status;
}

}  // namespace cli
