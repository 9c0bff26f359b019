// The subcommands that work on saved files as a whole or on a part of the
// value in one: explain, check, get, set and remove. Each returns the
// command's exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/session.h"
#include "cli/streams.h"

namespace cli {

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
};

int runExplain(Session& session, const std::string& modulePath, const ExplainCommand& command,
               Streams& io);
int runCheck(Session& session, const std::string& modulePath, const CheckCommand& command,
             Streams& io);
int runGet(Session& session, const std::string& modulePath, const PathCommand& command,
           Streams& io);
int runSet(Session& session, const std::string& modulePath, const PathCommand& command,
           Streams& io);
int runInsert(Session& session, const std::string& modulePath, const PathCommand& command,
              Streams& io);
int runRemove(Session& session, const std::string& modulePath, const PathCommand& command,
              Streams& io);

}  // namespace cli
