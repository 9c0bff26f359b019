// Where -o OUT sends what a subcommand writes: a report or a value kept
// and written to OUT once the subcommand is done, or the changed file of
// set, insert, remove and edit, which goes to OUT while FILE stays.
#pragma once

#include <sstream>
#include <string>

#include "cli/commands/subcommand.h"
#include "cli/edge/streams.h"

namespace cli {

class OutputRouting {
 public:
  // `given` and `output`: the command line's -o and its OUT, once parsed.
  OutputRouting(const Subcommand& row, const Invocation& in, bool given, std::string output);

  // Why -o cannot go with these words, for a usage error; else empty.
  std::string problem() const;

  // The OUT that receives a changed file ("-": standard output); empty
  // without -o, or when OUT is FILE itself.
  const std::string& changedOutput() const { return changedOutput_; }

  // The file's bytes go to standard output.
  bool bytesToStandardOutput() const { return bytesOut_; }

  // The streams the subcommand runs with: standard output kept for OUT,
  // or io's own.
  Streams streamsFor(Streams& io);

  // Writes what was kept to OUT when the subcommand's status allows it;
  // returns the command's status.
  int finish(int status, std::ostream& err);

 private:
  const Subcommand& row_;
  const Invocation& in_;
  bool given_ = false;
  std::string output_;
  std::string changedOutput_;
  bool toFile_ = false;
  bool bytesOut_ = false;
  std::ostringstream kept_;
};

}  // namespace cli
