// The subcommands' handlers, one each, with what each takes from the command
// line (cli/subcommand_table.cpp fills them in). A handler makes its Lingo
// calls through the command's one call object and returns the command's
// exit status (cli/exit_status.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/session/module_calls.h"
#include "client/session/streams.h"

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
int RunError(client::ModuleCalls& calls, const ErrorCommand& command, client::Streams& io);
// savePropsToDisk(FILE, VALUE[, options]).
int RunSave(client::ModuleCalls& calls, const SaveCommand& command, client::Streams& io);
// loadPropsFromDisk(FILE[, options]): prints the value.
int RunLoad(client::ModuleCalls& calls, const LoadCommand& command, client::Streams& io);

// Compares the values of two files: kExitOk when equal, kExitDifferent
// when not, kExitUsage when a file does not load.
int RunDiff(client::ModuleCalls& calls, const DiffCommand& command, client::Streams& io);

// The value of FILE in the user's editor, saved again when it changed.
int RunEdit(client::ModuleCalls& calls, const EditCommand& command, client::Streams& io);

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

int RunExplain(client::ModuleCalls& calls, const ExplainCommand& command, client::Streams& io);
int RunCheck(client::ModuleCalls& calls, const CheckCommand& command, client::Streams& io);
int RunGet(client::ModuleCalls& calls, const PathCommand& command, client::Streams& io);
int RunSet(client::ModuleCalls& calls, const PathCommand& command, client::Streams& io);
int RunInsert(client::ModuleCalls& calls, const PathCommand& command, client::Streams& io);
int RunRemove(client::ModuleCalls& calls, const PathCommand& command, client::Streams& io);

}  // namespace cli
