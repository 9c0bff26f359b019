#include "fuzz/load_target.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "bench/lingo_session.h"

namespace fuzz {
namespace {

bench::LingoSession& Session() {
  static auto* session = [] {
    auto* s = new bench::LingoSession();
    s->host().ledger().markBaseline();
    return s;
  }();
  return *session;
}

// The trial file lives in a folder of this run's own, removed at exit.
class TrialFolder {
 public:
  TrialFolder() {
    // Several runs may share the machine.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = std::filesystem::temp_directory_path() /
           ("stashbox-fuzz-" + std::to_string(std::random_device{}()) + "-" +
            std::to_string(stamp));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "trial.bin").string();
  }
  ~TrialFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& file() const { return file_; }

 private:
  std::filesystem::path dir_;
  std::string file_;
};

const std::string& TrialFile() {
  static const TrialFolder folder;
  return folder.file();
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
