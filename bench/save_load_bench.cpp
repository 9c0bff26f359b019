// Saving and loading through the module against the floor of the host's
// interface, msgpack-c as first written, msgpack-c tuned to this host, and
// the device itself (bench/variant.h says what each side does). Every side
// takes its values from the lean reference host's services and writes a
// real file, so the difference is the serializer and its use of the host.
//
// Two modes. Without arguments of its own, Google Benchmark's single
// figures per side and shape; host_calls_per_value counts every host
// operation of one save or load per value stored. With --round-robin,
// every side once per cycle, in a shuffled order, medians of the thread's CPU time
// (bench/round_robin.h): the mode whose ratios hold on a busy machine.
//
//   stashbox_bench --round-robin [--json] [--rounds=N] [--min-time=SECONDS]
//                  [--filter=TEXT] [--shape=NAME] [--main-shapes] [--strict-host]
//                  [--seed=N]
#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/msgpack_bridge.h"
#include "bench/round_robin.h"
#include "bench/shapes.h"
#include "bench/variant.h"

namespace bench {
namespace {

using Maker = std::unique_ptr<Variant> (*)(Op, const ShapeContext&);

void RunVariant(benchmark::State& state, const Shape& shape, Op op, Maker make) {
  std::string error;
  std::unique_ptr<PreparedShape> prepared = PreparedShape::Make(shape, BenchDirectory(), &error);
  if (prepared == nullptr) return state.SkipWithError(error.c_str());
  std::unique_ptr<Variant> variant = make(op, prepared->context());
  const uint64_t calls = prepared->session().host().calls();
  for (auto _ : state) {
    if (int code = variant->Run()) {
      return state.SkipWithError(("failed with " + std::to_string(code)).c_str());
    }
  }
  if (state.iterations() == 0) return;
  state.counters["host_calls_per_value"] =
      static_cast<double>(prepared->session().host().calls() - calls) / state.iterations() /
      prepared->values();
  state.counters["file_bytes"] = static_cast<double>(prepared->fileBytes());
}

// The serializer alone, without host values or files: msgpack's floor.
void MsgpackInMemory(benchmark::State& state, const Shape& shape) {
  client::LinkedSession session(&DllGetInterface, hostsim::HostMode::kLean);
  HostValue value = session.host().parse(shape.text());
  msgpack::sbuffer source;
  msgpack::packer<msgpack::sbuffer> sourcePacker(source);
  PackHostValue(session.host(), value, sourcePacker);
  session.host().release(value);
  msgpack::object_handle original = msgpack::unpack(source.data(), source.size());
  for (auto _ : state) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, original.get());
    msgpack::object_handle back = msgpack::unpack(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(back.get().type);
  }
  state.SetBytesProcessed(state.iterations() * source.size() * 2);
}

void RegisterAll() {
  const std::pair<const char*, Maker> sides[] = {
      {"stashbox", MakeStashbox},          {"floor", MakeFloor}, {"msgpack", MakeMsgpack},
      {"msgpack_tuned", MakeMsgpackTuned}, {"raw", MakeRaw},
  };
  for (Op op : {Op::kSave, Op::kLoad}) {
    for (const auto& [side, make] : sides) {
      for (const Shape& shape : MainShapes()) {
        const std::string name =
            std::string(op == Op::kSave ? "save/" : "load/") + side + "/" + shape.name;
        benchmark::RegisterBenchmark(name.c_str(), RunVariant, std::cref(shape), op, make)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  for (const Shape& shape : MainShapes()) {
    benchmark::RegisterBenchmark(("roundtrip_in_memory/msgpack/" + shape.name).c_str(),
                                 MsgpackInMemory, std::cref(shape))
        ->Unit(benchmark::kMicrosecond);
  }
}

bool WantsRoundRobin(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--round-robin") == 0) return true;
  }
  return false;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A host is a long-running program whose heap stays warm: keep freed
  // memory in the process instead of handing every large block back to the
  // system and faulting it in afresh on the next call. Every side, and the
  // raw one with its buffer made once, then pays for memory alike.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc takes
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
  if (bench::WantsRoundRobin(argc, argv)) {
    bench::RoundRobinOptions options;
    std::string error;
    if (!bench::ParseRoundRobinArguments(argc, argv, &options, &error)) {
      std::fprintf(stderr, "stashbox_bench: %s\n", error.c_str());
      return 2;
    }
    return bench::RunRoundRobin(options);
  }
  benchmark::Initialize(&argc, argv);
  bench::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
