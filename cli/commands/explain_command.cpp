/*
 * Prints a file field by field and then tells on standard error why it does not load, if it does
 * not. The subcommand row turns the parameters into an ExplainCommand, and RunExplain passes them
 * on to ExamineFile, which writes the lines itself while it walks the file and also has the module
 * load it. What remains here is to turn the outcome into an exit status and a message, so the
 * field lines of a damaged file come out before its error.
 */
#include <charconv>
#include <cstdint>
#include <system_error>

#include "cli/commands/file_examination.h"
#include "cli/commands/help_text.h"
#include "cli/commands/parameters.h"
#include "cli/commands/subcommand_list.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "cli/platform/terminal_width.h"

using client::ExplainOptions;
using client::ModuleCalls;

namespace cli {
namespace {

struct ExplainCommand {
  std::string file;
  bool full = false;            // long payloads whole
  uint32_t depth = UINT32_MAX;  // lists deeper than this on one line each
  bool prefsFolder = false;
};

int RunExplain(ModuleCalls& calls, const ExplainCommand& command, Streams& io) {
  if (command.file == "-" && command.prefsFolder) {
    return UsageError(io.err, "--prefs-folder names a file; standard input is none");
  }
  ExplainOptions options;
  options.full = command.full;
  options.depth = command.depth;
  // Lines are cut to a terminal's width; a file or a pipe gets them whole.
  if (io.outIsTerminal) options.width = TerminalWidth();
  const Examination e = ExamineFile(calls, io, command.file, options, &io.out, command.prefsFolder);
  // A usage error with a cause, such as a name the module cannot take, is written here with the
  // file's shown name in front.
  if (e.status == kExitUsage && !e.cause.empty()) {
    io.err << "stashbox: " << e.shown << ": " << e.cause << '\n';
    return kExitUsage;
  }
  if (e.status == kExitOk) return kExitOk;
  // A failure without a result code from the module is reported as it came. A result code goes
  // through Verdict first, which adds where the damage lies or what the system said about the
  // file.
  if (e.status != kExitResultCode) return Report(e.load, io.err);
  return Report(Verdict(e), io.err);
}

constexpr const char* kDetails =
    R"(One field per line, every byte of the file in file order: the header's fields,
each value record by kind with its payload (nested records indented), each
symbol table entry, and bytes the load never reads (after a text's zero byte,
after the table, after the damage). A payload longer than 32 bytes shows its
first and last line of bytes (--full: all of them). The offset column is as
wide as the file's last offset; on a terminal, lines are cut to its width and
end in an ellipsis where cut, and a narrow one gets 8 or 4 bytes a line.
A damaged file ends with the byte where the damage lies, and on stderr the
code that loading it gives (the module loads the file too), exit status 1.
)";

}  // namespace

Subcommand ExplainSubcommand() {
  using namespace parameters;
  Subcommand row{
      "explain",
      "show every field of FILE: offset, bytes and meaning",
      {File(kReadsInput), Flag("--full", "show long payloads whole, not their ends"),
       Option("--depth", "N", "show each list nested deeper than N on one line"), PrefsFolder()},
      {{"stashbox explain settings.sbx", "one line per field: offset, bytes, meaning"},
       {"head -c 40 settings.sbx | stashbox explain -",
        "explains a damaged file: every byte, then the damage"}},
      Lines({kDetails, help::kPrefsFolder}),
      [](const Invocation& in, RunContext& c) {
        ExplainCommand command;
        command.file = in.Text("FILE");
        command.full = in.Flag("--full");
        command.prefsFolder = in.Flag("--prefs-folder");
        if (in.Given("--depth")) {
          const std::string depth = in.Text("--depth");
          const auto read =
              std::from_chars(depth.data(), depth.data() + depth.size(), command.depth);
          // The whole text must be one unsigned 32-bit number. "3x" leaves characters over, "-1"
          // does not read as unsigned, and 4294967296 is out of range; all three are refused.
          if (read.ec != std::errc() || read.ptr != depth.data() + depth.size()) {
            return UsageError(c.io.err, "--depth takes a number of levels, not '" + depth + "'");
          }
        }
        return RunExplain(c.calls, command, c.io);
      }};
  row.inputs = {"FILE"};
  return row;
}

}  // namespace cli
