// What the command keeps in the temporary folder (piped input and output,
// edit's text) after it is ended at random moments: nothing left after a
// signal it can catch, and after SIGKILL nothing that the next run does not
// remove once it is a minute old but an empty folder; the user's files
// whole every time. The
// built command in processes of its own, with a temporary folder of the
// test's. POSIX.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_command.h"
#include "tests/support/child_process.h"
#include "tests/support/tries.h"

namespace {

namespace fs = std::filesystem;
using cli_test::readBytes;
using cli_test::runStashbox;

struct Run {
  const char* name;
  std::vector<std::string> args;  // FILE stands for the user's file, OUT for -o's
  bool textOnInput;               // the value's text on standard input, else the file's bytes
  bool edits;
};

const Run kRuns[] = {
    {"piped input with -o", {"-o", "OUT", "load", "-"}, false, false},
    {"piped output", {"save", "-", "-"}, true, false},
    {"edit", {"edit", "FILE"}, false, true},
};

class TemporaryLeftoverTest : public testing::TestWithParam<Run> {
 protected:
  void SetUp() override {
    fs::create_directory(temporary_);
    // Big enough that a run takes a while to kill in.
    value_ = "[#a: \"" + std::string(2 << 20, 'x') + "\", #b: 2]";
    ASSERT_EQ(runStashbox({"save", file_.string(), value_}).status, 0);
    fileBytes_ = readBytes(file_);
    cli_test::writeBytes(input_, GetParam().textOnInput ? value_ : fileBytes_);
    cli_test::writeBytes(newText_, "[#a: \"edited\", #b: 3]\n");
    cli_test::writeBytes(out_, "old output\n");
  }

  // The command in a process group of its own (the editor with it).
  pid_t Start() const {
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
      args.push_back(arg == "FILE" ? file_.string() : arg == "OUT" ? out_.string() : arg);
    }
    return Spawn(args, input_);
  }

  pid_t Spawn(const std::vector<std::string>& args, const fs::path& input) const {
    std::vector<std::string> line{STASHBOX_PROGRAM};
    line.insert(line.end(), args.begin(), args.end());
    ChildOptions options;
    options.input = input.string();
    options.environment = {"TMPDIR=" + temporary_.string(),
                           "EDITOR=sleep 0.05; cp '" + newText_.string() + "'",
                           "PATH=/usr/bin:/bin"};
    options.ownProcessGroup = true;
    return startChild(line, options);
  }

  // The folders of ours in the temporary folder; with `marked`, only those
  // that still carry their mark (a kept text has none); with `holding`,
  // only those that hold anything.
  long Folders(bool marked, bool holding = false) const {
    long count = 0;
    for (const auto& entry : fs::directory_iterator(temporary_)) {
      if (entry.path().filename().string().rfind("stashbox-", 0) != 0) continue;
      if (holding && fs::is_empty(entry.path())) continue;
      count += !marked || fs::exists(entry.path() / "mark") ? 1 : 0;
    }
    return count;
  }

  // A minute and more passes for what a kill left.
  void Age() const {
    const struct timespec old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    for (const auto& entry : fs::directory_iterator(temporary_)) {
      utimensat(AT_FDCWD, (entry.path() / "mark").c_str(), old, AT_SYMLINK_NOFOLLOW);
      utimensat(AT_FDCWD, entry.path().c_str(), old, AT_SYMLINK_NOFOLLOW);
    }
  }

  // Whether the user's files are whole: the old bytes or the new ones.
  bool Whole() const {
    if (GetParam().edits) {
      return runStashbox({"check", file_.string()}).status == 0;
    }
    const std::string out = readBytes(out_);
    return out == "old output\n" || out == value_ + "\n";
  }

  // Ends `tries` runs with `signal` at random moments within a run's time;
  // the number of damaged files.
  int EndRuns(int signal, int tries, bool group) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForChild(Start()), 0) << "a whole run";
    const auto took = std::chrono::steady_clock::now() - before;
    std::mt19937 random(1234 + signal);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 6 / 5);
    int damaged = 0;
    for (int i = 0; i < tries; ++i) {
      const pid_t pid = Start();
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      kill(group ? -pid : pid, signal);
      waitForChild(pid);
      kill(-pid, SIGKILL);  // an editor that outlived the command
      if (!Whole()) {
        ++damaged;
        runStashbox({"save", file_.string(), value_});
        cli_test::writeBytes(out_, "old output\n");
      }
    }
    return damaged;
  }

  TempDir folder_;
  const fs::path temporary_ = folder_.path() / "tmp";
  const fs::path file_ = folder_.path() / "f.sbx";
  const fs::path out_ = folder_.path() / "out.txt";
  const fs::path input_ = folder_.path() / "input";
  const fs::path newText_ = folder_.path() / "new.txt";
  std::string value_, fileBytes_;
};

TEST_P(TemporaryLeftoverTest, AKillLeavesNothingThatTheNextRunKeeps) {
  const int tries = cli_test::Tries(200);
  const int damaged = EndRuns(SIGKILL, tries, true);
  const long left = Folders(false);
  Age();
  // Any run that makes a folder in the temporary folder cleans it first:
  // edit does, for its text (piped bytes pass through memory).
  const fs::path other = folder_.path() / "other.sbx";
  ASSERT_EQ(runStashbox({"save", other.string(), "[#a: 1]"}).status, 0);
  const pid_t cleaner = Spawn({"edit", other.string()}, file_);
  EXPECT_EQ(waitForChild(cleaner), 0);
  // A kill in the one step between making a folder and linking its whole
  // mark into it leaves an empty folder, which no run can tell from the
  // user's own and so keeps; nothing else stays.
  const long after = Folders(false, true);
  const long empty = Folders(false) - after;
  std::cout << GetParam().name << ": " << tries << " SIGKILLs left " << left
            << " folders, the next run " << after << " and " << empty << " empty ones; " << damaged
            << " damaged files\n";
  EXPECT_EQ(after, 0);
  EXPECT_EQ(damaged, 0);
}

TEST_P(TemporaryLeftoverTest, ACaughtSignalLeavesNothingButAKeptText) {
  int damaged = 0;
  const int tries = cli_test::Tries(70);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) damaged += EndRuns(signal, tries, false);
  // A text kept because the command was ended while the editor ran has
  // lost its mark: the user's, which no cleanup takes.
  const long marked = Folders(true), kept = Folders(false) - marked;
  std::cout << GetParam().name << ": " << 3 * tries << " caught signals left " << marked
            << " marked folders, " << kept << " kept texts; " << damaged << " damaged files\n";
  EXPECT_EQ(marked, 0);
  if (!GetParam().edits) {
    EXPECT_EQ(kept, 0);
  }
  EXPECT_EQ(damaged, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, TemporaryLeftoverTest, testing::ValuesIn(kRuns),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
#endif  // !_WIN32
