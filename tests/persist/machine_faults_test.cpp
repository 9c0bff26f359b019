// The machine's own faults, made for real in a child process: a disk that
// fills up and memory that runs out. Each answers a result code, never
// success, a hang or an abort, and gives back everything it took.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "tests/persist/persist_fixture.h"

namespace {

// What the child reports: the save's or load's code, and whether the host
// got back everything.
struct ChildReport {
  int32_t code;
  bool ledgerClean;
};

class MachineFaults : public PersistTest {
 protected:
  // Runs body in a child process that first applies limit, and returns
  // what body reported. The child never returns into the test runner.
  ChildReport InChild(const std::function<void()>& limit, const std::function<ErrorCode()>& body) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      limit();
      const std::string before = CountsText(host.ledger().counts());
      const ErrorCode code = body();
      const bool clean = CountsText(host.ledger().counts()) == before &&
                         host.ledger().takeMisuses().empty();
      const ChildReport report{code.value(), clean};
      const bool written = write(fds[1], &report, sizeof report) == sizeof report;
      _exit(written ? 0 : 1);
    }
    close(fds[1]);
    ChildReport report{-1, false};
    const bool read = ::read(fds[0], &report, sizeof report) == sizeof report;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(read) << "the child ended without a report";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child did not end normally (status " << status << ")";
    return report;
  }
};

// A file-size limit stands for a full disk: writes beyond it fail as they
// would on a full disk (SIGXFSZ ignored, as a host would). The reference
// host's stream holds 64 KiB before it writes, so a small value fails only
// when the stream is finished and closed.
TEST_F(MachineFaults, AFullDiskAnswersACodeForSmallAndLargeValues) {
  for (size_t size : {size_t{20000}, size_t{200000}}) {
    const HostValue v = Value("\"" + std::string(size, 'x') + "\"");
    const ChildReport report = InChild(
        [] {
          signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{4096, 4096};
          setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { return Save(v); });
    EXPECT_EQ(ErrorCode(report.code), error::kWrite) << size;
    EXPECT_TRUE(report.ledgerClean) << size;
  }
}

}  // namespace

#endif  // _WIN32
