// diff A B: what changed between the values of two files, one line per
// difference, with exit statuses as diff gives them.
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cli/careful_write/piped_file.h"
#include "cli/commands/file_examination.h"
#include "cli/commands/help_text.h"
#include "cli/commands/parameters.h"
#include "cli/commands/subcommand_list.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/forms/diff_lines.h"
#include "client/forms/json_value.h"
#include "client/forms/value_diff.h"
#include "client/session/module_calls.h"

using client::DiffColours;
using client::DifferenceKindName;
using client::DifferenceLine;
using client::DiffValues;
using client::JsonText;
using client::ModuleCalls;
using client::ModuleFile;
using client::ModuleFileFor;
using client::ValueDifference;
using client::ValueWriter;
using hostsim::HeldValue;

namespace cli {
namespace {

// Either name may be "-" for standard input, but RunDiff refuses "-" for both. DiffSubcommand
// fills the members by position, so their order here must match the list there; two bools swapped
// would still compile.
struct DiffCommand {
  std::string first;
  std::string second;
  bool json = false;
  bool quiet = false;  // the exit status alone
  bool colour = false;
  bool prefsFolder = false;  // both files lie in the preferences folder
};

// Trouble is 2, as diff answers, whatever the module's code was.
int LoadForDiff(ModuleCalls& calls, Streams& io, PipedFile& piped, const std::string& name,
                bool prefsFolder, HeldValue& value) {
  // The input has to be filled before LoadPiped can load from it. One PipedFile serves both calls
  // of this function, since RunDiff lets at most one name be "-".
  if (name == "-") {
    if (const int status = piped.fillFromInput(io); status != kExitOk) return status;
  }
  const int status =
      Report(name == "-" ? LoadPiped(calls, piped, value)
                         : LoadExplained(calls, ModuleFileFor(name, prefsFolder), value),
             io.err);
  // Only the status for a module's result code is turned into kExitUsage, so that a file that does
  // not load is not taken for a difference. Other statuses pass through unchanged.
  return status == kExitResultCode ? kExitUsage : status;
}

// As git colours its diff: what goes red, what comes green.
DiffColours ColoursFor(bool colour) {
  // Without colour the set stays as DiffColours makes it by default. Otherwise the order counts:
  // red for what goes, green for what comes, then cyan, and last the sequence that resets the
  // terminal.
  if (!colour) return {};
  return {"\x1b[31m", "\x1b[32m", "\x1b[36m", "\x1b[m"};
}

// The values inside each difference are text already, written by the ValueWriter that RunDiff
// chose. Equal values give an empty list and print nothing.
void PrintText(const std::vector<ValueDifference>& differences, const DiffColours& colours,
               std::ostream& out) {
  for (const ValueDifference& d : differences) out << DifferenceLine(d, colours) << '\n';
}

// Needs differences whose values were written with JsonText, because the before and after texts
// are parsed again here; text from host.print could make the parse throw. The ordered form keeps
// the keys as they are added, so a number going from 640 to 800 reads path, change, before 640,
// after 800.
void PrintJson(const std::vector<ValueDifference>& differences, std::ostream& out) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ValueDifference& d : differences) {
    nlohmann::ordered_json entry = {{"path", d.path}, {"change", DifferenceKindName(d.kind)}};
    // Here before and after hold no values but two entry counts in decimal, so they are read as
    // numbers and go out as a pair: "120" and "95" become "entries": [120, 95]. The continue keeps
    // them from being written as values below.
    if (d.kind == ValueDifference::Kind::kByPosition) {
      entry["entries"] = {std::stoll(d.before), std::stoll(d.after)};
      list.push_back(std::move(entry));
      continue;
    }
    // An added value has no before and a removed one has no after. The missing side is left out
    // rather than written as null, which a reader could take for a value.
    if (d.kind != ValueDifference::Kind::kAdded)
      entry["before"] = nlohmann::ordered_json::parse(d.before);
    if (d.kind != ValueDifference::Kind::kRemoved)
      entry["after"] = nlohmann::ordered_json::parse(d.after);
    // A firstDifference of 0 means that both sides are whole, so "at" and "lengths" appear only
    // with excerpts. The two lengths are carried along because the excerpts no longer show them.
    if (d.firstDifference > 0) {
      // before and after are excerpts of the two strings.
      entry["at"] = d.firstDifference;
      entry["lengths"] = {d.beforeLength, d.afterLength};
    }
    list.push_back(std::move(entry));
  }
  // The array is printed even when it is empty, so equal values give [] and a script can always
  // parse the output.
  out << list.dump() << '\n';
}

// Compares the values of two files: kExitOk when equal, kExitDifferent
// when not, kExitUsage when a file does not load.
int RunDiff(ModuleCalls& calls, const DiffCommand& command, Streams& io) {
  // Standard input can be read through only once, so it cannot supply both sides.
  if (command.first == "-" && command.second == "-") {
    return UsageError(io.err, "only one of the two files can come from standard input");
  }
  if ((command.first == "-" || command.second == "-") && command.prefsFolder) {
    return UsageError(io.err, "--prefs-folder names a file; standard input is none");
  }
  // Each file on a host of its own: a host keeps the first spelling of a
  // symbol it meets, so one host would show the second file in the first
  // one's spelling.
  ModuleCalls other(calls.modulePath(), calls.mode());
  // The inner block ends the lives of both held values before other.Close() runs, since the second
  // value belongs to that host. Keep the Close outside the block.
  int status = kExitOk;
  {
    PipedFile piped;
    HeldValue first(calls.host()), second(other.host());
    status = LoadForDiff(calls, io, piped, command.first, command.prefsFolder, first);
    // The second file is loaded only when the first one did, so a run reports one load error at
    // most, and the comparison below sees two loaded values.
    if (status == kExitOk)
      status = LoadForDiff(other, io, piped, command.second, command.prefsFolder, second);
    if (status == kExitOk) {
      // Each value is written by the host that holds it, which keeps that file's own spelling of
      // symbols. The form must agree with the printer chosen below: JSON text for PrintJson, the
      // host's printed form for PrintText.
      const ValueWriter write = [&](hostsim::Host& host, const HostValue& value) {
        return command.json ? JsonText(host, value) : host.print(value);
      };
      const std::vector<ValueDifference> differences =
          DiffValues({calls.host(), first.get()}, {other.host(), second.get()}, write);
      // Quiet skips the printing but not the comparison, because the exit status still comes from
      // whether the list of differences is empty.
      if (command.quiet) {
      } else if (command.json) {
        PrintJson(differences, io.out);
      } else {
        PrintText(differences, ColoursFor(command.colour), io.out);
      }
      status = differences.empty() ? kExitOk : kExitDifferent;
    }
  }
  if (const CallResult closed = other.Close(); !closed.ok()) return Report(closed, io.err);
  return status;
}

constexpr const char* kDetails =
    R"(Each difference on a line of its own, with the PATH that names it:
  window.width: 640 -> 800      a value changed
  + recent.3: "c.txt"           only B has it
  - colour                      only A has it
Each file is loaded on a host of its own, so a symbol's spelling counts.
Property lists are compared by property (the key exactly), lists by their
longest common subsequence, as git aligns lines; two long lists too unlike
to align are compared by position, said on a line "# PATH: ...". A string of
more than 80 characters shows an excerpt of each side from just before the
first difference, with that position. On a terminal, what goes is red and
what comes green, unless NO_COLOR is set. With --json, an array of
{"path", "change": "changed" | "added" | "removed", "before", "after"} with the
values in the JSON form ("at" and "lengths" with a long string's excerpts;
"change": "compared by position" with "entries"). Exit status 0 when the
values are equal, 1 when they differ, 2 when a file does not load (its code
on stderr) or on a usage error.
)";

}  // namespace

Subcommand DiffSubcommand() {
  using namespace parameters;
  Subcommand row{
      "diff",
      "compare the values of files A and B: one line per difference",
      {Argument("A", "the first file; - reads it from standard input", true),
       Argument("B", "the second file; - reads it from standard input", true),
       Flag("--json", "print the differences as a JSON array"),
       Flag("-q,--quiet", "print nothing; the exit status tells whether they differ"),
       PrefsFolder()},
      {{"stashbox diff old.sbx new.sbx", "window.width: 640 -> 800, one line per difference"},
       {"stashbox diff old.sbx new.sbx --json", "the differences as a JSON array"}},
      Lines({kDetails, help::kPrefsFolder}),
      [](const Invocation& in, RunContext& c) {
        // Colour comes from the run's context, not from a flag of this subcommand. The values
        // stand in the order of DiffCommand's members.
        DiffCommand command{in.Text("A"),       in.Text("B"), in.Flag("--json"),
                            in.Flag("--quiet"), c.colour,     in.Flag("--prefs-folder")};
        return RunDiff(c.calls, command, c.io);
      }};
  row.inputs = {"A", "B"};
  // -q prints nothing; --json would print the differences.
  row.conflicts = {{"--quiet", "--json"}};
  return row;
}

}  // namespace cli
