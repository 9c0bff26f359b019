#include "fuzz/load_target.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "host/exports.h"
#include "hostsim/host.h"
#include "hostsim/lingo_driver.h"

namespace fuzz {
namespace {

constexpr int32_t kSaveMethod = 0;  // savePropsToDisk
constexpr int32_t kLoadMethod = 1;  // loadPropsFromDisk

// The strict reference host, without its call log (a trial's log would
// only grow), and the module's scripting interface on it. Kept for the
// whole run, as a host keeps an xtra loaded.
struct Session {
  Session() : scripting(host, &DllGetInterface), lingo(host, scripting.get()) {
    host.log().enable(false);
    host.ledger().markBaseline();
  }
  hostsim::Host host;
  hostsim::ScriptingInstance scripting;
  hostsim::LingoDriver lingo;
};

Session& TheSession() {
  static auto* session = new Session();
  return *session;
}

// The trial file lives in a folder of this run's own, removed at exit.
class TrialFolder {
 public:
  TrialFolder() {
    // Several runs may share the machine.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ =
        std::filesystem::temp_directory_path() /
        ("stashbox-fuzz-" + std::to_string(std::random_device{}()) + "-" + std::to_string(stamp));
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

// Runs the method with the trial file and `more` (which stay the
// caller's) as its arguments; *result gets the call's result. Returns the
// result code, 0 on success.
int CallOnTrialFile(int32_t method, std::span<const HostValue> more, HostValue* result) {
  Session& session = TheSession();
  std::vector<HostValue> args = {session.host.makeString(TrialFile())};
  args.insert(args.end(), more.begin(), more.end());
  hostsim::LingoResult done = session.lingo.call(method, args);
  session.host.release(args[0]);
  *result = done.value.take();
  return done.failureCode.value_or(0);
}

}  // namespace

int LoadBytes(const uint8_t* data, size_t size) {
  {
    std::ofstream out(TrialFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  HostValue value;
  const int code = CallOnTrialFile(kLoadMethod, {}, &value);
  hostsim::Host& host = TheSession().host;
  host.release(value);
  const std::string report = host.ledger().report();
  if (!report.empty()) {
    std::fprintf(stderr, "ledger not at baseline after load (code %d):\n%s\n", code,
                 report.c_str());
    std::abort();
  }
  return code;
}

std::string SavedBytes(const std::string& valueText) {
  hostsim::Host& host = TheSession().host;
  const HostValue value = host.parse(valueText);
  HostValue result;
  const int code = CallOnTrialFile(kSaveMethod, std::span(&value, 1), &result);
  host.release(result);
  host.release(value);
  if (code != 0) {
    std::fprintf(stderr, "seed %s did not save: %d\n", valueText.c_str(), code);
    std::abort();
  }
  std::ifstream in(TrialFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fuzz
