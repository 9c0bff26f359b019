/*
 * Runs the sides of kSides against each other and reports their times and ratios as a table or as
 * JSON. RunRoundRobin prepares each chosen shape once and takes save, then load: Measure times the
 * sides cycle by cycle and fills a Row, which is printed at once as a table line or kept for
 * PrintJson at the end. One random generator, seeded once, passes through all the measurements.
 * The first failure ends the run with status 1, in JSON mode before any rows are printed.
 */
#include "bench/round_robin.h"

#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string_view>
#include <vector>

#include "bench/save_memory.h"
#include "bench/shapes.h"
#include "bench/variant.h"

namespace bench {
namespace {

using Maker = std::unique_ptr<Variant> (*)(Op, const ShapeContext&);

struct Side {
  const char* name;
  Maker make;
};

// The order matters: kFloor, kTuned, the 0 that Measure uses for stashbox and the columns of
// PrintTable all count on these places. PrintJson takes the names from here and follows by itself.
constexpr Side kSides[] = {
    {"stashbox", MakeStashbox},          {"floor", MakeFloor}, {"msgpack", MakeMsgpack},
    {"msgpack_tuned", MakeMsgpackTuned}, {"raw", MakeRaw},
};
constexpr size_t kSideCount = std::size(kSides);
constexpr size_t kFloor = 1;  // places in kSides
constexpr size_t kTuned = 3;
// The cap overrides both minimums: cycles of 0.1 ms stop here after 0.2 s of CPU time, even if
// minSeconds asks for 0.5, and a larger rounds is cut to 2000.
constexpr int kMaxRounds = 2000;

// Counts the calling thread's CPU time only, so time spent waiting, or work done on another
// thread, does not show.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Takes a copy, because sorting the caller's times would lose their order by cycle, on which the
// paired ratios rest. Needs at least one entry. An even count averages the middle two: 1, 2, 4, 9
// gives 3.
double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

struct Row {
  const char* op;
  std::string shape;
  double values;
  int rounds;
  double micros[kSideCount];
  // Medians of stashBox's time over the floor's and over the tuned
  // msgpack's of the same cycle: a slower spell of the machine that falls
  // on a few cycles moves these least.
  double overFloor;
  double overTuned;
  double floorOverTuned;  // the floor's own, likewise
  SaveMemory memory;      // saves only
};

// Times one direction of one shape; false, with the failure told on
// stderr, when a variant fails.
bool Measure(PreparedShape& shape, Op op, const RoundRobinOptions& options, std::mt19937_64& order,
             Row* row) {
  std::unique_ptr<Variant> variants[kSideCount];
  for (size_t i = 0; i < kSideCount; ++i) {
    variants[i] = kSides[i].make(op, shape.context());
    // The first run warms the caches and proves the variant works.
    if (int code = variants[i]->Run()) {
      std::fprintf(stderr, "%s %s/%s failed with %d\n", row->op, kSides[i].name, row->shape.c_str(),
                   code);
      return false;
    }
  }
  std::vector<double> times[kSideCount];
  double spent = 0;
  int round = 0;
  size_t sides[kSideCount];
  std::iota(std::begin(sides), std::end(sides), size_t{0});
  // Both minimums must be met, and spent adds up all the sides. With 100 rounds and 0.5 s, a cycle
  // of 1 ms in total runs about 500 times, one of 50 ms just 100 times.
  while (round < kMaxRounds && (round < options.rounds || spent < options.minSeconds)) {
    // A fresh order every cycle, so that no side always follows another.
    std::shuffle(std::begin(sides), std::end(sides), order);
    for (const size_t i : sides) {
      const double start = ThreadSeconds();
      const int code = variants[i]->Run();
      const double took = ThreadSeconds() - start;
      if (code != 0) {
        std::fprintf(stderr, "%s %s/%s failed with %d\n", row->op, kSides[i].name,
                     row->shape.c_str(), code);
        return false;
      }
      times[i].push_back(took);
      spent += took;
    }
    ++round;
  }
  row->rounds = round;
  for (size_t i = 0; i < kSideCount; ++i) row->micros[i] = Median(times[i]) * 1e6;
  // Entry c of every side comes from cycle c, as a cycle either appends one time per side or ends
  // the function. If a cycle runs at half speed, 2 over 1 becomes 4 over 2 and the ratio stays 2.
  const auto paired = [&](size_t side, size_t over) {
    std::vector<double> ratios;
    for (size_t c = 0; c < times[side].size(); ++c) {
      ratios.push_back(times[side][c] / times[over][c]);
    }
    return Median(ratios);
  };
  row->overFloor = paired(0, kFloor);
  row->overTuned = paired(0, kTuned);
  row->floorOverTuned = paired(kFloor, kTuned);
  return true;
}

void PrintJson(const std::vector<Row>& rows, uint64_t seed) {
  std::printf("{\"seed\": %" PRIu64 ", \"rows\": [", seed);
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    std::printf("%s\n  {\"op\": \"%s\", \"shape\": \"%s\"", r == 0 ? "" : ",", row.op,
                row.shape.c_str());
    for (size_t i = 0; i < kSideCount; ++i) {
      std::printf(", \"%s\": %.3f", kSides[i].name, row.micros[i]);
    }
    std::printf(
        ", \"values\": %.0f, \"rounds\": %d, \"stashbox_over_floor\": %.4f"
        ", \"stashbox_over_msgpack_tuned\": %.4f, \"floor_over_msgpack_tuned\": %.4f",
        row.values, row.rounds, row.overFloor, row.overTuned, row.floorOverTuned);
    // Only saves had their memory measured; a load's row holds zeros, which are left out rather
    // than shown as results.
    if (std::strcmp(row.op, "save") == 0) {
      const SaveMemory& m = row.memory;
      std::printf(
          ", \"save_peak_bytes\": %llu, \"file_bytes\": %llu, \"chunk_bytes\": %llu"
          ", \"lookup_bytes\": %llu",
          static_cast<unsigned long long>(m.peakBytes),
          static_cast<unsigned long long>(m.fileBytes),
          static_cast<unsigned long long>(m.chunkBytes),
          static_cast<unsigned long long>(m.lookupBytes));
    }
    std::printf("}");
  }
  std::printf("\n]}\n");
}

void PrintTable(const Row& row) {
  const double* us = row.micros;
  // The last column is stashbox's extra time over the floor per stored value: 500 against 400
  // microseconds over 1000 values gives 100 ns.
  std::printf("%-4s %-23s %12.1f %12.1f %12.1f %14.1f %10.1f %8.3f %8.3f %9.1f\n", row.op,
              row.shape.c_str(), us[0], us[1], us[2], us[3], us[4], row.overFloor, row.overTuned,
              (us[0] - us[1]) * 1e3 / row.values);
  std::fflush(stdout);
}

// The name includes its equals sign, so a bare --rounds does not match and is reported as unknown.
// An argument shorter than the name just fails to match, since substr stops at its end. On success
// *value points into arg's own characters.
bool TakeValue(std::string_view arg, std::string_view name, std::string_view* value) {
  if (arg.substr(0, name.size()) != name) return false;
  *value = arg.substr(name.size());
  return true;
}

}  // namespace

bool ParseRoundRobinArguments(int argc, char** argv, RoundRobinOptions* options,
                              std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view value;
    if (arg == "--round-robin") continue;
    if (arg == "--json") {
      options->json = true;
    } else if (arg == "--strict-host") {
      options->strictHost = true;
    } else if (arg == "--main-shapes") {
      options->growth = false;
    } else if (TakeValue(arg, "--rounds=", &value)) {
      options->rounds = std::max(5, std::atoi(std::string(value).c_str()));
    } else if (TakeValue(arg, "--min-time=", &value)) {
      options->minSeconds = std::atof(std::string(value).c_str());
    } else if (TakeValue(arg, "--seed=", &value)) {
      options->seed = std::strtoull(std::string(value).c_str(), nullptr, 10);
    } else if (TakeValue(arg, "--shape=", &value)) {
      options->shape = value;
    } else if (TakeValue(arg, "--filter=", &value)) {
      options->filter = value;
    } else {
      *error = "unknown argument " + std::string(arg);
      return false;
    }
  }
  return true;
}

int RunRoundRobin(const RoundRobinOptions& options) {
  const std::string root = BenchDirectory();
  std::vector<Row> rows;
  uint64_t seed = options.seed;
  while (seed == 0) seed = (uint64_t{std::random_device()()} << 32) | std::random_device()();
  // Earlier shapes use up draws, so a seed repeats a shape's order only with the same shapes
  // before it and the same numbers of cycles.
  std::mt19937_64 order(seed);
  if (!options.json) {
    std::printf(
        "CPU time per save or load, microseconds (medians, round robin, the sides in an"
        " order shuffled every cycle, seed %" PRIu64 ")\n",
        seed);
    std::printf("%-4s %-23s %12s %12s %12s %14s %10s %8s %8s %9s\n", "op", "shape", "stashbox",
                "floor", "msgpack", "msgpack_tuned", "raw", "/floor", "/tuned", "ns/value");
  }
  for (const Shape& shape : options.growth ? AllShapes() : MainShapes()) {
    if (shape.name.find(options.filter) == std::string::npos) continue;
    if (!options.shape.empty() && shape.name != options.shape) continue;
    std::string error;
    std::unique_ptr<PreparedShape> prepared = PreparedShape::Make(
        shape, root, &error,
        options.strictHost ? hostsim::HostMode::kStrict : hostsim::HostMode::kLean);
    if (prepared == nullptr) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    for (Op op : {Op::kSave, Op::kLoad}) {
      // Filled by position, so a change to the order of Row's fields must be made here too.
      Row row{
          op == Op::kSave ? "save" : "load", shape.name, prepared->values(), 0, {}, 0, 0, 0, {}};
      if (op == Op::kSave && !MeasureSaveMemory(*prepared, &row.memory)) {
        std::fprintf(stderr, "save stashbox/%s failed\n", shape.name.c_str());
        return 1;
      }
      if (!Measure(*prepared, op, options, order, &row)) return 1;
      if (!options.json) PrintTable(row);
      rows.push_back(row);
    }
  }
  if (options.json) PrintJson(rows, seed);
  return 0;
}

}  // namespace bench
