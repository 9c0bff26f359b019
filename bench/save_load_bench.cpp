// Saving and loading through the module against msgpack-c on the same
// host values, and against the device itself. Both serializers take their
// values from the lean reference host's services and write a real file, so
// the difference is the serializer and the host's stream, not the data;
// save/raw and load/raw write and read the module's file bytes as one
// buffer in one call, the most the device allows.
//
// host_calls_per_value counts every host operation of one save or load
// (the module's or msgpack's side) per value stored.
#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/lingo_session.h"
#include "bench/msgpack_bridge.h"
#include "bench/sample_values.h"
#include "host/value_types.h"

namespace bench {
namespace {

struct Sample {
  const char* name;
  std::function<std::string()> text;
};

const Sample kSamples[] = {
    {"records_1000", [] { return RecordsText(1000); }},
    {"integers_65535", [] { return IntegersText(65535); }},
    {"strings_1000x100", [] { return StringsText(1000, 100); }},
    {"symbols_100", [] { return SymbolsText(100); }},
    {"symbols_60000", [] { return SymbolsText(60000); }},
    {"blob_10mb", [] { return BlobText(10u << 20); }},
    {"deep_1000", [] { return DeepText(1000); }},
};

// The values in `value`, itself included; property names count as values.
double CountValues(hostsim::Host& host, const HostValue& value) {
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&value, &type);
  if (type != kTypeList && type != kTypePropList) return 1;
  double count = 1;
  const int32_t n = host.lists()->CountEntries(&value);
  for (int32_t i = 1; i <= n; ++i) {
    HostValue entry;
    host.lists()->GetEntry(&value, i, &entry);
    count += CountValues(host, entry) + (type == kTypePropList ? 1 : 0);
    host.release(entry);
  }
  return count;
}

// Host calls per stored value, from the count before the timed loop.
void CountCalls(benchmark::State& state, hostsim::Host& host, uint64_t callsBefore, double values) {
  if (state.iterations() == 0) return;
  state.counters["host_calls_per_value"] =
      static_cast<double>(host.calls() - callsBefore) / state.iterations() / values;
}

std::string TempFile(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / "stashbox-bench";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Fail(benchmark::State& state, const char* what, int code) {
  state.SkipWithError((std::string(what) + " failed with " + std::to_string(code)).c_str());
}

void StashboxSave(benchmark::State& state, const Sample& sample) {
  LingoSession session;
  HostValue value = session.host().parse(sample.text());
  const std::string file = TempFile(std::string("save_") + sample.name);
  const double values = CountValues(session.host(), value);
  const uint64_t calls = session.host().calls();
  for (auto _ : state) {
    if (int code = session.Save(file, value)) return Fail(state, "save", code);
  }
  CountCalls(state, session.host(), calls, values);
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(file));
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
  session.host().release(value);
}

void StashboxLoad(benchmark::State& state, const Sample& sample) {
  LingoSession session;
  HostValue value = session.host().parse(sample.text());
  const std::string file = TempFile(std::string("load_") + sample.name);
  if (int code = session.Save(file, value)) return Fail(state, "save", code);
  const double values = CountValues(session.host(), value);
  session.host().release(value);
  const uint64_t calls = session.host().calls();
  for (auto _ : state) {
    HostValue loaded;
    if (int code = session.Load(file, &loaded)) return Fail(state, "load", code);
    session.host().release(loaded);
  }
  CountCalls(state, session.host(), calls, values);
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(file));
}

void WriteFile(const std::string& path, const char* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void MsgpackSave(benchmark::State& state, const Sample& sample) {
  LingoSession session;
  HostValue value = session.host().parse(sample.text());
  const std::string file = TempFile(std::string("save_") + sample.name + ".msgpack");
  size_t size = 0;
  const double values = CountValues(session.host(), value);
  const uint64_t calls = session.host().calls();
  for (auto _ : state) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    PackHostValue(session.host(), value, packer);
    WriteFile(file, buffer.data(), buffer.size());
    size = buffer.size();
  }
  CountCalls(state, session.host(), calls, values);
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["file_bytes"] = static_cast<double>(size);
  session.host().release(value);
}

void MsgpackLoad(benchmark::State& state, const Sample& sample) {
  LingoSession session;
  HostValue value = session.host().parse(sample.text());
  const std::string file = TempFile(std::string("load_") + sample.name + ".msgpack");
  {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    PackHostValue(session.host(), value, packer);
    WriteFile(file, buffer.data(), buffer.size());
  }
  const double values = CountValues(session.host(), value);
  session.host().release(value);
  const uint64_t calls = session.host().calls();
  for (auto _ : state) {
    const std::vector<char> bytes = ReadAll(file);
    msgpack::object_handle handle = msgpack::unpack(bytes.data(), bytes.size());
    HostValue loaded = BuildHostValue(session.host(), handle.get());
    session.host().release(loaded);
  }
  CountCalls(state, session.host(), calls, values);
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(file));
}

// The module's file bytes for the sample, made by a save through it.
bool SavedBytes(benchmark::State& state, const Sample& sample, std::vector<char>* bytes) {
  LingoSession session;
  HostValue value = session.host().parse(sample.text());
  const std::string file = TempFile(std::string("raw_") + sample.name);
  const int code = session.Save(file, value);
  session.host().release(value);
  if (code != 0) {
    Fail(state, "save", code);
    return false;
  }
  *bytes = ReadAll(file);
  return true;
}

// The same bytes written as one buffer in one call: the device's limit.
void RawSave(benchmark::State& state, const Sample& sample) {
  std::vector<char> bytes;
  if (!SavedBytes(state, sample, &bytes)) return;
  const std::string file = TempFile(std::string("save_") + sample.name + ".raw");
  for (auto _ : state) WriteFile(file, bytes.data(), bytes.size());
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The same bytes read into one buffer in one call.
void RawLoad(benchmark::State& state, const Sample& sample) {
  std::vector<char> bytes;
  if (!SavedBytes(state, sample, &bytes)) return;
  const std::string file = TempFile(std::string("load_") + sample.name + ".raw");
  WriteFile(file, bytes.data(), bytes.size());
  std::vector<char> buffer(bytes.size());
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The serializer alone, without host values or files: msgpack's floor.
void MsgpackInMemory(benchmark::State& state, const Sample& sample) {
  LingoSession session;
  HostValue value = session.host().parse(sample.text());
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
  using Fn = void (*)(benchmark::State&, const Sample&);
  const std::pair<const char*, Fn> kinds[] = {
      {"save/stashbox", StashboxSave},
      {"save/msgpack", MsgpackSave},
      {"save/raw", RawSave},
      {"load/stashbox", StashboxLoad},
      {"load/msgpack", MsgpackLoad},
      {"load/raw", RawLoad},
      {"roundtrip_in_memory/msgpack", MsgpackInMemory},
  };
  for (const auto& [kind, fn] : kinds) {
    for (const Sample& sample : kSamples) {
      benchmark::RegisterBenchmark((std::string(kind) + "/" + sample.name).c_str(), fn,
                                   std::cref(sample))
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A host is a long-running program whose heap stays warm: keep freed
  // memory in the process instead of handing every large block back to the
  // system and faulting it in afresh on the next call. Both sides, and the
  // raw one with its buffer made once, then pay for memory alike.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc takes
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
  benchmark::Initialize(&argc, argv);
  bench::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
