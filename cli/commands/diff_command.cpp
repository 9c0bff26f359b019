// diff A B: what changed between the values of two files, one line per
// difference, with exit statuses as diff gives them.
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cli/edge/command_result.h"
#include "cli/careful_write/piped_file.h"
#include "cli/commands/commands.h"
#include "cli/commands/file_examination.h"
#include "client/forms/diff_lines.h"
#include "client/forms/json_value.h"
#include "client/forms/value_diff.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "client/session/module_calls.h"

namespace cli {
namespace {

// Trouble is 2, as diff answers, whatever the module's code was.
int LoadForDiff(ModuleCalls& calls, Streams& io, PipedFile& piped, const std::string& name,
                HeldValue& value) {
  ModuleFile file = ModuleFileFor(name, false);
  if (name == "-") {
    std::string bytes;
    if (!piped.fillFromInput(io, &bytes)) return kExitUsage;
    file = piped.ModuleFileFor(kStandardInput);
  }
  const int status = Report(LoadExplained(calls, file, value), io.err);
  return status == kExitResultCode ? kExitUsage : status;
}

// On a terminal, as git colours its diff: what goes red, what comes green.
DiffColours ColoursFor(const Streams& io) {
  const char* noColour = std::getenv("NO_COLOR");
  if (!io.outIsTerminal || (noColour != nullptr && *noColour != '\0')) return {};
  return {"\x1b[31m", "\x1b[32m", "\x1b[36m", "\x1b[m"};
}

void PrintText(const std::vector<ValueDifference>& differences, const DiffColours& colours,
               std::ostream& out) {
  for (const ValueDifference& d : differences) out << DifferenceLine(d, colours) << '\n';
}

void PrintJson(const std::vector<ValueDifference>& differences, std::ostream& out) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ValueDifference& d : differences) {
    nlohmann::ordered_json entry = {{"path", d.path}, {"change", DifferenceKindName(d.kind)}};
    if (d.kind == ValueDifference::Kind::kByPosition) {
      entry["entries"] = {std::stoll(d.before), std::stoll(d.after)};
      list.push_back(std::move(entry));
      continue;
    }
    if (d.kind != ValueDifference::Kind::kAdded)
      entry["before"] = nlohmann::ordered_json::parse(d.before);
    if (d.kind != ValueDifference::Kind::kRemoved)
      entry["after"] = nlohmann::ordered_json::parse(d.after);
    if (d.firstDifference > 0) {
      // before and after are excerpts of the two strings.
      entry["at"] = d.firstDifference;
      entry["lengths"] = {d.beforeLength, d.afterLength};
    }
    list.push_back(std::move(entry));
  }
  out << list.dump() << '\n';
}

}  // namespace

int RunDiff(ModuleCalls& calls, const DiffCommand& command, Streams& io) {
  if (command.first == "-" && command.second == "-") {
    return UsageError(io.err, "only one of the two files can come from standard input");
  }
  // Each file on a host of its own: a host keeps the first spelling of a
  // symbol it meets, so one host would show the second file in the first
  // one's spelling.
  ModuleCalls other(calls.modulePath(), calls.mode());
  int status = kExitOk;
  {
    PipedFile piped;
    HeldValue first(calls.host()), second(other.host());
    status = LoadForDiff(calls, io, piped, command.first, first);
    if (status == kExitOk) status = LoadForDiff(other, io, piped, command.second, second);
    if (status == kExitOk) {
      const ValueWriter write = [&](hostsim::Host& host, const HostValue& value) {
        return command.json ? JsonText(host, value) : host.print(value);
      };
      const std::vector<ValueDifference> differences =
          DiffValues({calls.host(), first.get()}, {other.host(), second.get()}, write);
      if (command.quiet) {
      } else if (command.json) {
        PrintJson(differences, io.out);
      } else {
        PrintText(differences, ColoursFor(io), io.out);
      }
      status = differences.empty() ? kExitOk : kExitDifferent;
    }
  }
  if (const CallResult closed = other.Close(); !closed.ok()) return Report(closed, io.err);
  return status;
}

}  // namespace cli
