// Saving and loading through the module against msgpack-c on the same
// host values. Both sides take their values from the reference host's
// services and write a real file, so the difference is the serializer and
// the host's stream, not the data.
#include <benchmark/benchmark.h>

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
};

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
  for (auto _ : state) {
    if (int code = session.Save(file, value)) return Fail(state, "save", code);
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(file));
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
  session.host().release(value);
}

void StashboxLoad(benchmark::State& state, const Sample& sample) {
  LingoSession session;
  HostValue value = session.host().parse(sample.text());
  const std::string file = TempFile(std::string("load_") + sample.name);
  if (int code = session.Save(file, value)) return Fail(state, "save", code);
  session.host().release(value);
  for (auto _ : state) {
    HostValue loaded;
    if (int code = session.Load(file, &loaded)) return Fail(state, "load", code);
    session.host().release(loaded);
  }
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
  for (auto _ : state) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    PackHostValue(session.host(), value, packer);
    WriteFile(file, buffer.data(), buffer.size());
    size = buffer.size();
  }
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
  session.host().release(value);
  for (auto _ : state) {
    const std::vector<char> bytes = ReadAll(file);
    msgpack::object_handle handle = msgpack::unpack(bytes.data(), bytes.size());
    HostValue loaded = BuildHostValue(session.host(), handle.get());
    session.host().release(loaded);
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(file));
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
      {"save/stashbox", StashboxSave},      {"save/msgpack", MsgpackSave},
      {"load/stashbox", StashboxLoad},      {"load/msgpack", MsgpackLoad},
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
  benchmark::Initialize(&argc, argv);
  bench::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
