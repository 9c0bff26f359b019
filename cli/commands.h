// The subcommands, one handler each. A handler runs one Lingo call on a
// session that it opens, and returns the command's exit status.
#pragma once

#include <string>

#include "cli/session.h"
#include "cli/streams.h"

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
};

struct DiffCommand {
  std::string first;
  std::string second;
  bool json = false;
};

struct EditCommand {
  std::string file;
  bool prefsFolder = false;
};

// stashBoxGetError(CODE): prints the message.
int runError(Session& session, const std::string& modulePath, const ErrorCommand& command,
             Streams& io);
// savePropsToDisk(FILE, VALUE[, options]).
int runSave(Session& session, const std::string& modulePath, const SaveCommand& command,
            Streams& io);
// loadPropsFromDisk(FILE[, options]): prints the value.
int runLoad(Session& session, const std::string& modulePath, const LoadCommand& command,
            Streams& io);

// Compares the values of two files: kExitOk when equal, kExitDifferent
// when not, kExitUsage when a file does not load.
int runDiff(Session& session, const std::string& modulePath, const DiffCommand& command,
            Streams& io);

// The value of FILE in the user's editor, saved again when it changed.
int runEdit(Session& session, const std::string& modulePath, const EditCommand& command,
            Streams& io);

}  // namespace cli
