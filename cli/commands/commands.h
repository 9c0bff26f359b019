// The subcommands' handlers, one each, with what each takes from the command
// line (cli/commands/subcommand_table.cpp fills them in). A handler makes its Lingo
// calls through the command's one call object and returns the command's
// exit status (cli/edge/exit_status.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/session/module_calls.h"
#include "cli/edge/streams.h"
#include "cli/client_names.h"

namespace cli {

struct ErrorCommand {
  std::string code;
};

struct SaveCommand {
  std::string file;
  std::string value;
  bool prefsFolder = false;
  bool hasType = false;
  std::string type;
  bool hasCreator = false;
  std::string creator;
  bool json = false;
};

struct LoadCommand {
  std::string file;
  bool prefsFolder = false;
  bool json = false;
  bool pretty = false;
  bool plainJson = false;
};

struct DiffCommand {
  std::string first;
  std::string second;
  bool json = false;
  bool quiet = false;  // the exit status alone
};

struct EditCommand {
  std::string file;
  bool prefsFolder = false;
  std::string output;  // -o OUT: the edited value goes there, FILE stays
};

// stashBoxGetError(CODE): prints the message.
int RunError(ModuleCalls& calls, const ErrorCommand& command, Streams& io);
// savePropsToDisk(FILE, VALUE[, options]).
int RunSave(ModuleCalls& calls, const SaveCommand& command, Streams& io);
// loadPropsFromDisk(FILE[, options]): prints the value.
int RunLoad(ModuleCalls& calls, const LoadCommand& command, Streams& io);

// Compares the values of two files: kExitOk when equal, kExitDifferent
// when not, kExitUsage when a file does not load.
int RunDiff(ModuleCalls& calls, const DiffCommand& command, Streams& io);

// The value of FILE in the user's editor, saved again when it changed.
int RunEdit(ModuleCalls& calls, const EditCommand& command, Streams& io);

struct ExplainCommand {
  std::string file;
  bool full = false;            // long payloads whole
  uint32_t depth = UINT32_MAX;  // lists deeper than this on one line each
};

struct CheckCommand {
  std::vector<std::string> files;
  bool quiet = false;  // only the files that fail
};

struct PathCommand {
  std::string file;
  std::string path;
  std::string value;  // set and insert
  bool prefsFolder = false;
  bool json = false;
  bool pretty = false;  // get only
  bool plainJson = false;  // get only
  std::string output;   // -o OUT of set, insert, remove: "-" standard output
};

int RunExplain(ModuleCalls& calls, const ExplainCommand& command, Streams& io);
int RunCheck(ModuleCalls& calls, const CheckCommand& command, Streams& io);
int RunGet(ModuleCalls& calls, const PathCommand& command, Streams& io);
int RunSet(ModuleCalls& calls, const PathCommand& command, Streams& io);
int RunInsert(ModuleCalls& calls, const PathCommand& command, Streams& io);
int RunRemove(ModuleCalls& calls, const PathCommand& command, Streams& io);

}  // namespace cli
