// The round-robin mode: every variant of a shape and direction runs once
// per cycle, in an order shuffled afresh for every cycle, timed by the
// thread's CPU clock; each time is the median over the cycles, and each
// ratio the median of the cycles' ratios. A machine shared with other
// work slows every variant of a cycle alike, so the ratios hold where
// single figures wander; the shuffle keeps any side from always following
// another (one that leaves the file system work to do, as truncating a
// file does, would otherwise hand it to the same side every time).
#pragma once

#include <string>

namespace bench {

struct RoundRobinOptions {
  // At least this many cycles (never fewer than 5): a shape whose cycle
  // takes tens of milliseconds, such as the blob's, reaches half a second
  // in about 25, whose medians still moved by 10% from run to run.
  int rounds = 100;
  double minSeconds = 0.5;  // and at least this much CPU time per shape and direction
  std::string filter;       // only shapes whose name contains this
  std::string shape;        // only the shape of this name, when given
  bool json = false;
  bool growth = true;  // the growth series too, not only the main shapes
  // The strict host of the tests and the command instead of the lean one:
  // what its extra checks cost every side.
  bool strictHost = false;
  // The seed of the cycles' order; 0: a fresh one. Printed either way, so
  // that a run's order can be had again.
  uint64_t seed = 0;
};

// Parses the mode's own arguments; false, with *error said, on one it
// does not know.
bool ParseRoundRobinArguments(int argc, char** argv, RoundRobinOptions* options,
                              std::string* error);

// Returns the process's exit status.
int RunRoundRobin(const RoundRobinOptions& options);

}  // namespace bench
