// What get, set, insert and remove share: one part of the value in a file,
// named by a path (client/forms/value_path.h). Each of the four has its
// row in a file of its own.
#pragma once

#include <string>
#include <vector>

#include "cli/commands/subcommand.h"
#include "cli/edge/streams.h"
#include "client/forms/value_path.h"
#include "client/session/module_calls.h"

namespace cli {

struct PathCommand {
  std::string file;
  std::string path;
  std::string value;  // set and insert
  bool prefsFolder = false;
  bool json = false;
  bool pretty = false;     // get only
  bool plainJson = false;  // get's output; set's and insert's VALUE
  std::string output;      // -o OUT of set, insert, remove: "-" standard output
};

// FILE, PATH and --prefs-folder, and VALUE and --json when the subcommand
// takes a value; with `changes`, the -o OUT that receives the changed file.
PathCommand PathArguments(const Invocation& in, bool hasValue, const RunContext* changes = nullptr);

// Prints the value at PATH.
int GetAtPath(client::ModuleCalls& calls, const PathCommand& command, Streams& io);

// set, insert and remove: the value changed at PATH, saved again through
// the module in the old file's place (cli/careful_write/safe_write.h); the
// old file stays when the module refuses the new value.
int ChangeAtPath(client::ModuleCalls& calls, const PathCommand& command, Streams& io,
                 client::PathChange how);

// The details of set, insert and remove.
std::string ChangeDetails();

// The row of set, insert or remove: FILE, PATH, VALUE with --json and
// --plain-json unless it removes, and --prefs-folder; each writes the
// changed file as ChangeAtPath does.
Subcommand PathChangeSubcommand(std::string name, std::string summary,
                                std::vector<Example> examples, client::PathChange how);

}  // namespace cli
