// The command's readers against its writers: a reader never sees a file
// that a write in place has half written, two writers that each read the
// other's output never wait on each other, a wait says whether a reader or
// a writer holds the file; and the refusals the system gives a write
// (immutable and append-only files, a size limit) named as such. The
// built command in processes of its own. POSIX.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/careful_write/private_write_names.h"
#include "tests/cli/run_command.h"
#include "tests/support/child_process.h"
#include "tests/support/tries.h"

namespace {

namespace fs = std::filesystem;
using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

// The built command's exit status and standard error.
struct ProgramRun {
  int status;
  std::string err;
};

ProgramRun runProgram(const std::vector<std::string>& args, const fs::path& errFile) {
  std::vector<std::string> line{STASHBOX_PROGRAM};
  line.insert(line.end(), args.begin(), args.end());
  ChildOptions options;
  options.error = errFile.string();
  const int status = waitForChild(startChild(line, options));
  return {status, readBytes(errFile)};
}

std::string valueOf(size_t bytes, char letter) {
  return "[#a: \"" + std::string(bytes, letter) + "\", #b: 2]";
}

// A hard-linked file is written in place: its bytes change under the same
// inode, where a reader without the lock could catch half of them.
TEST(ReadersTest, NoReaderSeesAFileThatAWriteInPlaceHalfWrote) {
  TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), valueOf(720 << 10, 'a')}).status, 0);
  fs::create_hard_link(file, folder.path() / "second.sbx");
  const fs::path values[2] = {folder.path() / "a.txt", folder.path() / "b.txt"};
  cli_test::writeBytes(values[0], "\"" + std::string(720 << 10, 'a') + "\"");
  cli_test::writeBytes(values[1], "\"" + std::string(700 << 10, 'b') + "\"");

  std::atomic<bool> done{false};
  std::atomic<int> writes{0};
  std::thread writer([&] {
    for (int i = 0; !done; ++i) {
      ChildOptions options;
      options.input = values[i % 2].string();
      const pid_t pid = startChild({STASHBOX_PROGRAM, "set", file.string(), "a", "-"}, options);
      if (waitForChild(pid) == 0) ++writes;
    }
  });
  const int reads = cli_test::Tries(2000);
  const char* const readers[] = {"check", "load", "get"};
  int damaged = 0, failed = 0;
  for (int i = 0; i < reads; ++i) {
    const char* reader = readers[i % 3];
    std::vector<std::string> args{reader, file.string()};
    if (std::string(reader) == "get") args.push_back("b");
    const ProgramRun run = runProgram(args, folder.path() / "err");
    if (run.status == 0) continue;
    ++(run.err.find("error") != std::string::npos ? damaged : failed);
    if (damaged + failed <= 3) std::cout << reader << ": " << run.err;
  }
  done = true;
  writer.join();
  std::cout << reads << " reads during " << writes << " writes in place: " << damaged
            << " damaged, " << failed << " failed otherwise\n";
  EXPECT_GT(writes, 0);
  EXPECT_EQ(damaged, 0);
  EXPECT_EQ(failed, 0);
}

// set A -o B beside set B -o A: each holds its output's lock and reads the
// other's file, so a reader's wait would be a wait on each other. Each
// goes through, or is refused at once because the other is writing.
TEST(ReadersTest, CrosswiseWritersNeverWaitOnEachOther) {
  TempDir folder;
  const fs::path a = folder.path() / "a.sbx", b = folder.path() / "b.sbx";
  ASSERT_EQ(runStashbox({"save", a.string(), valueOf(64 << 10, 'a')}).status, 0);
  ASSERT_EQ(runStashbox({"save", b.string(), valueOf(64 << 10, 'b')}).status, 0);
  const int tries = cli_test::Tries(200);
  int both = 0, refused = 0;
  for (int i = 0; i < tries; ++i) {
    ChildOptions one, other;
    one.error = (folder.path() / "err1").string();
    other.error = (folder.path() / "err2").string();
    const pid_t first =
        startChild({STASHBOX_PROGRAM, "set", a.string(), "b", "3", "-o", b.string()}, one);
    const pid_t second =
        startChild({STASHBOX_PROGRAM, "set", b.string(), "b", "4", "-o", a.string()}, other);
    const int firstStatus = waitForChild(first), secondStatus = waitForChild(second);
    for (const auto& [status, err] : {std::pair{firstStatus, readBytes(one.error)},
                                      std::pair{secondStatus, readBytes(other.error)}}) {
      if (status == 0) continue;
      ++refused;
      ASSERT_EQ(status, 1) << err;
      EXPECT_NE(err.find("is writing the file, which this write reads; try again later"),
                std::string::npos)
          << err;
    }
    both += firstStatus == 0 && secondStatus == 0 ? 1 : 0;
  }
  std::cout << tries << " crosswise pairs: " << both << " both written, " << refused
            << " refused at once\n";
  EXPECT_EQ(runStashbox({"check", a.string()}).status, 0);
  EXPECT_EQ(runStashbox({"check", b.string()}).status, 0);
}

// Another program that holds the byte that writers lock, shared as a
// reader does or exclusively as a writer does: the wait for it ends, and
// says which it is.
TEST(ReadersTest, AWaitSaysWhetherAReaderOrAWriterHoldsTheFile) {
  TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), "[#a: 1]"}).status, 0);
  struct Case {
    short type;
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {F_RDLCK, {"set", file.string(), "a", "2"}, "has been reading the file for 10 seconds"},
      {F_WRLCK, {"load", file.string()}, "has been writing the file for 10 seconds"},
  };
  for (const Case& c : cases) {
    const int fd = open(file.c_str(), c.type == F_RDLCK ? O_RDONLY : O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock range = {};
    range.l_type = c.type;
    range.l_whence = SEEK_SET;
    range.l_start = cli::kFileLockOffset;
    range.l_len = 1;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &range), 0);
    const ProgramRun run = runProgram(c.args, folder.path() / "err");
    close(fd);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("process " + std::to_string(getpid())), std::string::npos) << run.err;
  }
  EXPECT_EQ(runStashbox({"load", file.string()}).out, "[#a: 1]\n");
}

// What the system refuses a write for, named, the file as it was.
TEST(SystemRefusalsTest, ImmutableAndAppendOnlyFilesAreNamed) {
  TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), "[#a: 1]"}).status, 0);
  const std::string before = readBytes(file);
  struct Case {
    const char* attribute;
    const char* said;
  };
  for (const Case& c : {Case{"+i", "the file is immutable (chattr +i)"},
                        Case{"+a", "the file is append-only (chattr +a)"}}) {
    const std::string chattr = "chattr " + std::string(c.attribute) + " '" + file.string() + "'";
    if (std::system((chattr + " 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "no chattr " << c.attribute
                   << " here (needs root and a file system that keeps it)";
    }
    const ProgramRun set = runProgram({"set", file.string(), "a", "2"}, folder.path() / "err");
    const ProgramRun save = runProgram({"save", file.string(), "[#a: 3]"}, folder.path() / "err");
    std::string undo = chattr;
    undo[7] = '-';
    ASSERT_EQ(std::system(undo.c_str()), 0);
    for (const ProgramRun& run : {set, save}) {
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
    EXPECT_EQ(readBytes(file), before);
  }
}

// Under ulimit -f the command is not killed by SIGXFSZ: it says what
// failed and why, and the file stays as it was.
TEST(SystemRefusalsTest, ASizeLimitIsReportedWithTheLimit) {
  TempDir folder;
  const fs::path file = folder.path() / "f.sbx";
  ASSERT_EQ(runStashbox({"save", file.string(), "[#a: 1]"}).status, 0);
  const std::string before = readBytes(file);
  cli_test::writeBytes(folder.path() / "big.txt", valueOf(8 << 10, 'x'));
  for (const std::string& target : {file.string(), (folder.path() / "new.sbx").string()}) {
    const fs::path err = folder.path() / "err";
    const std::string script = "ulimit -f 2; exec '" + std::string(STASHBOX_PROGRAM) + "' save '" +
                               target + "' - < '" + (folder.path() / "big.txt").string() +
                               "' 2> '" + err.string() + "'";
    const int status = waitForChild(startChild({"/bin/sh", "-c", script}));
    EXPECT_EQ(status, 1) << readBytes(err);
    EXPECT_NE(readBytes(err).find("at most 1024 bytes: ulimit -f"), std::string::npos)
        << readBytes(err);
  }
  EXPECT_EQ(readBytes(file), before);
}

}  // namespace

#endif  // _WIN32
