// diff A B: what changed between the values of two files, one line per
// difference, with exit statuses as diff gives them.
#include <nlohmann/json.hpp>

#include "cli/commands/commands.h"
#include "client/session/exit_status.h"
#include "client/forms/json_value.h"
#include "client/session/lingo_call.h"
#include "client/session/module_calls.h"
#include "cli/careful_write/piped_file.h"
#include "client/forms/value_diff.h"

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
  const int status = Report(calls.Load(file, value), io.err);
  return status == kExitResultCode ? kExitUsage : status;
}

const char* KindName(ValueDifference::Kind kind) {
  switch (kind) {
    case ValueDifference::Kind::kAdded:
      return "added";
    case ValueDifference::Kind::kRemoved:
      return "removed";
    case ValueDifference::Kind::kChanged:
      break;
  }
  return "changed";
}

void PrintText(const std::vector<ValueDifference>& differences, std::ostream& out) {
  for (const ValueDifference& d : differences) {
    const std::string path = d.path.empty() ? "(the whole value)" : d.path;
    switch (d.kind) {
      case ValueDifference::Kind::kChanged:
        out << path << ": " << d.before << " -> " << d.after << '\n';
        break;
      case ValueDifference::Kind::kAdded:
        out << "+ " << path << ": " << d.after << '\n';
        break;
      case ValueDifference::Kind::kRemoved:
        out << "- " << path << '\n';
        break;
    }
  }
}

void PrintJson(const std::vector<ValueDifference>& differences, std::ostream& out) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ValueDifference& d : differences) {
    nlohmann::ordered_json entry = {{"path", d.path}, {"change", KindName(d.kind)}};
    if (d.kind != ValueDifference::Kind::kAdded) entry["before"] = nlohmann::ordered_json::parse(d.before);
    if (d.kind != ValueDifference::Kind::kRemoved) entry["after"] = nlohmann::ordered_json::parse(d.after);
    list.push_back(std::move(entry));
  }
  out << list.dump() << '\n';
}

}  // namespace

int RunDiff(ModuleCalls& calls, const DiffCommand& command, Streams& io) {
  if (command.first == "-" && command.second == "-") {
    return UsageError(io.err, "only one of the two files can come from standard input");
  }
  hostsim::Host& host = calls.host();
  PipedFile piped;
  HeldValue first(host), second(host);
  if (const int status = LoadForDiff(calls, io, piped, command.first, first); status != kExitOk) {
    return status;
  }
  if (const int status = LoadForDiff(calls, io, piped, command.second, second); status != kExitOk) {
    return status;
  }
  const ValueWriter write = [&](const HostValue& value) {
    return command.json ? JsonText(host, value) : host.print(value);
  };
  const std::vector<ValueDifference> differences =
      DiffValues(host, first.get(), second.get(), write);
  if (command.json) {
    PrintJson(differences, io.out);
  } else {
    PrintText(differences, io.out);
  }
  return differences.empty() ? kExitOk : kExitDifferent;
}

}  // namespace cli
