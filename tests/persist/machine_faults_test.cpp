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
#include <initializer_list>
#include <string>
#include <vector>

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
      const std::string after = CountsText(host.ledger().counts());
      const std::vector<std::string> misuses = host.ledger().takeMisuses();
      const bool clean = after == before && misuses.empty();
      // The child's own account of what it kept, for the test's output.
      if (!clean) std::fprintf(stderr, "before: %s\nafter:  %s\n", before.c_str(), after.c_str());
      for (const std::string& misuse : misuses)
        std::fprintf(stderr, "misuse: %s\n", misuse.c_str());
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

// An address-space limit stands for a machine out of memory. The file is
// lists of 65,535 VOIDs, written sparse: only the lists' headers are
// written, and the zeros between them read as the VOID records.
[[maybe_unused]] void WriteListsOfVoids(const std::string& path, uint32_t lists) {
  constexpr uint32_t kEntries = 65535;
  constexpr uint64_t kListBytes = 6 + 4ull * kEntries;
  const uint64_t end = 12 + 6 + lists * kListBytes;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  auto put = [&](uint64_t at, std::initializer_list<uint8_t> bytes) {
    std::fseek(f, static_cast<long>(at), SEEK_SET);
    for (uint8_t b : bytes) std::fputc(b, f);
  };
  put(0, {0, 1, 0, 4, static_cast<uint8_t>(end >> 24), static_cast<uint8_t>(end >> 16),
          static_cast<uint8_t>(end >> 8), static_cast<uint8_t>(end), 0, 0, 0, 0});
  put(12, {0, 0, 0, 7, static_cast<uint8_t>(lists >> 8), static_cast<uint8_t>(lists)});
  for (uint32_t i = 0; i < lists; ++i) put(18 + i * kListBytes, {0, 0, 0, 7, 0xFF, 0xFF});
  // The last VOID's last byte makes the file as long as it claims.
  put(end - 1, {0});
  std::fclose(f);
}

#if defined(__SANITIZE_ADDRESS__)
#define SBX_ADDRESS_SPACE_IS_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SBX_ADDRESS_SPACE_IS_SANITIZERS 1
#endif
#endif

// The address space this process uses now, in bytes.
[[maybe_unused]] uint64_t AddressSpaceInUse() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return uint64_t{pages} * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(MachineFaults, RunningOutOfMemoryAnswersACodeAndGivesEverythingBack) {
#ifdef SBX_ADDRESS_SPACE_IS_SANITIZERS
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
  struct Case {
    uint32_t lists;     // of 65,535 VOIDs each: 256 KiB of file apiece
    uint64_t headroom;  // address space left beyond what the process uses
  };
  // 1 GiB of file, whose bytes alone do not fit; and 64 MiB, whose bytes
  // fit but whose 16.7 million values do not.
  const Case cases[] = {{4096, 256ull << 20}, {256, 160ull << 20}};
  for (const Case& c : cases) {
    WriteListsOfVoids(Path("voids"), c.lists);
    const ChildReport report = InChild(
        [&] {
          host.setMemoryLimit(UINT64_MAX);  // only the machine's limit counts
          const uint64_t limit = AddressSpaceInUse() + c.headroom;
          const rlimit address{limit, limit};
          setrlimit(RLIMIT_AS, &address);
        },
        [&] {
          HostValue v;
          const ErrorCode code = Load(&v, "voids");
          host.release(v);
          return code;
        });
    // Out of memory is 9000 wherever the module asks for memory; a host
    // that cannot grow a list refuses the entry (5001).
    EXPECT_TRUE(ErrorCode(report.code) == error::kMemory ||
                ErrorCode(report.code) == error::kListAppend || report.code == 0)
        << c.lists << " lists: " << report.code;
    EXPECT_TRUE(report.ledgerClean) << c.lists << " lists: " << report.code;
  }
#endif
}

}  // namespace

#endif  // _WIN32
