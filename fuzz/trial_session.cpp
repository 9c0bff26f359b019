/*
 * Keeps the state that trials share: a session and a trial file, each made on first use and the
 * same from then on. CallOnTrialFile puts the file's path in front of the caller's arguments and
 * runs one method, and RequireBaseline then checks that the session's ledger is back where it
 * started. Callers let go of results and values before that check.
 */
#include "fuzz/trial_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace fuzz {
namespace {

class TrialFolder {
 public:
  TrialFolder() {
    // Several runs may share the machine.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // A random number and a clock reading together keep the folder names of concurrent runs apart.
    dir_ =
        std::filesystem::temp_directory_path() /
        ("stashbox-fuzz-" + std::to_string(std::random_device{}()) + "-" + std::to_string(stamp));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "trial.bin").string();
  }
  ~TrialFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error; an exception leaving
    // a destructor would end the process.
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& file() const { return file_; }

 private:
  std::filesystem::path dir_;
  std::string file_;
};

}  // namespace

Session& TheSession() {
  // Never destroyed: libFuzzer may end the process from any thread.
  static auto* session = new Session();
  return *session;
}

const std::string& TrialFile() {
  static const TrialFolder folder;
  return folder.file();
}

hostsim::LingoResult CallOnTrialFile(Session& session, int32_t method,
                                     std::span<const HostValue> more) {
  std::vector<HostValue> args = {session.host().makeString(TrialFile())};
  args.insert(args.end(), more.begin(), more.end());
  hostsim::LingoResult done = session.Call(method, args);
  // Only the path string made here is released; the entries copied from more still belong to the
  // caller.
  session.host().release(args[0]);
  return done;
}

void RequireBaseline(Session& session, const std::string& after) {
  const std::string report = session.host().ledger().report();
  if (!report.empty()) {
    std::fprintf(stderr, "ledger not at baseline after %s:\n%s\n", after.c_str(), report.c_str());
    std::abort();
  }
}

}  // namespace fuzz
