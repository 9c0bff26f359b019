#include "fuzz/load_target.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "bench/lingo_session.h"

namespace fuzz {
namespace {

bench::LingoSession& Session() {
  static auto* session = [] {
    auto* s = new bench::LingoSession();
    // Huge lengths in damaged files must be refused cheaply, never crash.
    s->host().ledger().markBaseline();
    return s;
  }();
  return *session;
}

const std::string& TrialFile() {
  static const std::string path = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("stashbox-fuzz-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    return (dir / "trial.bin").string();
  }();
  return path;
}

}  // namespace

int LoadBytes(const uint8_t* data, size_t size) {
  {
    std::ofstream out(TrialFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  bench::LingoSession& session = Session();
  HostValue value;
  const int code = session.Load(TrialFile(), &value);
  session.host().release(value);
  const std::string report = session.host().ledger().report();
  if (!report.empty()) {
    std::fprintf(stderr, "ledger not at baseline after load (code %d):\n%s\n", code,
                 report.c_str());
    std::abort();
  }
  return code;
}

std::string SavedBytes(const std::string& valueText) {
  bench::LingoSession& session = Session();
  HostValue value = session.host().parse(valueText);
  const int code = session.Save(TrialFile(), value);
  session.host().release(value);
  if (code != 0) {
    std::fprintf(stderr, "seed %s did not save: %d\n", valueText.c_str(), code);
    std::abort();
  }
  std::ifstream in(TrialFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fuzz
