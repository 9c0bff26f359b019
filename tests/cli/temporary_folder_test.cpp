// The temporary folder the command keeps piped files and edit's text in:
// trusted only when no other user could rename in it or above it, a full
// or read-only one named as a system failure, and of what lies there, only
// the folders that carry the command's own mark ever removed; a killed
// edit's text kept while its editor still runs. POSIX; the cases of
// another user's folders need root.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_command.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;
using cli_test::writeBytes;

constexpr uid_t kNobody = 65534;

bool isRoot() { return geteuid() == 0; }

// $TMPDIR set for the command run in this process, put back after.
class TemporaryDirectorySetting {
 public:
  explicit TemporaryDirectorySetting(const fs::path& folder) {
    if (const char* before = getenv("TMPDIR")) before_ = before;
    had_ = getenv("TMPDIR") != nullptr;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryDirectorySetting() {
    if (had_) {
      setenv("TMPDIR", before_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::string before_;
  bool had_ = false;
};

// The bytes of a small file, to pipe in.
std::string fileBytes() {
  TempDir folder;
  const std::string file = folder.file("f.sbx");
  EXPECT_EQ(runStashbox({"save", file, "[#a: 1]"}).status, 0);
  return readBytes(file);
}

// An edit whose editor changes nothing: edit's text is kept in the
// temporary folder (piped bytes are served from memory).
CommandRun unchangedEdit(const fs::path& temporary) {
  TempDir folder;
  const std::string file = folder.file("f.sbx");
  EXPECT_EQ(runStashbox({"save", file, "[#a: 1]"}).status, 0);
  const TemporaryDirectorySetting setting(temporary);
  const char* before = getenv("EDITOR");
  const std::string kept = before != nullptr ? before : "";
  setenv("EDITOR", "true", 1);
  CommandRun run = runStashbox({"edit", file});
  if (before != nullptr) {
    setenv("EDITOR", kept.c_str(), 1);
  } else {
    unsetenv("EDITOR");
  }
  return run;
}

struct Shape {
  const char* name;
  mode_t above;  // the mode of the folder that holds $TMPDIR
  uid_t aboveOwner;
  mode_t mode;  // $TMPDIR's own
  uid_t owner;
  bool safe;
  const char* why;  // in the refusal
};

// Root's command with a $TMPDIR of each shape.
const Shape kShapes[] = {
    {"own 700", 0755, 0, 0700, 0, true, ""},
    {"sticky 1777 like /tmp", 0755, 0, 01777, 0, true, ""},
    {"everyone's, not sticky", 0755, 0, 0777, 0, false, "is writable by others and not sticky"},
    {"group's, not sticky", 0755, 0, 0770, 0, false, "is writable by its group and not sticky"},
    {"another user's", 0755, 0, 0700, kNobody, false, "is owned by another user (uid 65534)"},
    {"above it everyone's", 0777, 0, 0700, 0, false, "a folder above it"},
    {"above it another user's", 0755, kNobody, 0700, 0, false, "a folder above it"},
};

class TemporaryShapeTest : public testing::TestWithParam<Shape> {};

TEST_P(TemporaryShapeTest, OnlyAFolderNoOtherUserCanRenameInIsUsed) {
  const Shape& shape = GetParam();
  if (!isRoot() && (shape.owner != 0 || shape.aboveOwner != 0)) {
    GTEST_SKIP() << "needs root, to give a folder to another user";
  }
  TempDir folder;
  const fs::path above = folder.path() / "above";
  const fs::path temporary = above / "tmp";
  fs::create_directories(temporary);
  ASSERT_EQ(chmod(above.c_str(), shape.above), 0);
  ASSERT_EQ(chmod(temporary.c_str(), shape.mode), 0);
  const uid_t me = geteuid();
  ASSERT_EQ(chown(above.c_str(), shape.aboveOwner == 0 ? me : shape.aboveOwner, -1), 0);
  ASSERT_EQ(chown(temporary.c_str(), shape.owner == 0 ? me : shape.owner, -1), 0);

  const CommandRun run = unchangedEdit(temporary);
  if (shape.safe) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("no changes made"), std::string::npos) << run.err;
  } else {
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("$TMPDIR (" + temporary.string() + ") is not safe"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(shape.why), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("under sudo -E, unset TMPDIR"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(temporary)) << "nothing is made in it";
  }
  chmod(above.c_str(), 0755);
  chown(above.c_str(), me, -1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TemporaryShapeTest, testing::ValuesIn(kShapes),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Only the subcommands that keep something there look at it; piped bytes
// pass through memory.
TEST(TemporaryUseTest, ASubcommandThatKeepsNothingThereDoesNotCheckIt) {
  TempDir folder;
  const fs::path temporary = folder.path() / "open";
  fs::create_directory(temporary);
  ASSERT_EQ(chmod(temporary.c_str(), 0777), 0);
  const std::string file = folder.file("f.sbx");
  const std::string bytes = fileBytes();
  const TemporaryDirectorySetting setting(temporary);
  struct Case {
    std::vector<std::string> args;
    bool piped;  // the file's bytes on standard input
  };
  for (const Case& c : {Case{{"save", file, "[#a: 1]"}, false},
                        {{"set", file, "a", "2"}, false},
                        {{"load", file}, false},
                        {{"check", file}, false},
                        {{"load", "-"}, true},
                        {{"get", "-", "a"}, true},
                        {{"check", "-"}, true},
                        {{"explain", "-"}, true},
                        {{"diff", "-", file}, true},
                        {{"set", "-", "a", "3"}, true},
                        {{"save", "-", "[#a: 1]"}, false},
                        {{"-o", "-", "set", file, "a", "4"}, false}}) {
    const CommandRun run = runStashbox(c.args, c.piped ? bytes : std::string());
    EXPECT_TRUE(run.status == 0 || (c.args[0] == "diff" && run.status == 1))
        << c.args[0] << " " << c.args[1] << ": " << run.status << " " << run.err;
    EXPECT_TRUE(fs::is_empty(temporary)) << c.args[0] << " " << c.args[1];
  }
}

// A temporary folder that takes nothing is the system's failure (exit 3),
// named as such, never a usage error.
TEST(TemporaryUseTest, AFullOrReadOnlyTemporaryFolderIsNamed) {
  if (!isRoot()) GTEST_SKIP() << "needs root, to mount a small tmpfs";
  struct Case {
    const char* options;
    unsigned long flags;
    const char* cause;
  };
  for (const Case& c : {Case{"size=4k,mode=0700", 0, "space"},
                        Case{"mode=0700", MS_RDONLY, "read-only file system"}}) {
    TempDir folder;
    if (mount("stashbox-tmp", folder.path().c_str(), "tmpfs", c.flags, c.options) != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    }
    // Full: another file takes its blocks first.
    if (c.flags == 0) writeBytes(folder.path() / "filler", std::string(8192, 'x'));
    const std::string bytes = fileBytes();
    const std::string big = "[#a: \"" + std::string(64 << 10, 'x') + "\"]";
    const CommandRun edited = unchangedEdit(folder.path());
    const TemporaryDirectorySetting setting(folder.path());
    // Piped bytes pass through memory, never the temporary folder.
    const CommandRun in = runStashbox({"load", "-"}, bytes);
    const CommandRun out = runStashbox({"save", "-", big});
    umount2(folder.path().c_str(), MNT_DETACH);
    EXPECT_EQ(in.status, 0) << c.options << ": " << in.err;
    EXPECT_EQ(in.out, "[#a: 1]\n");
    EXPECT_EQ(out.status, 0) << c.options << ": " << out.err;
    EXPECT_GT(out.out.size(), size_t{64} << 10);
    for (const CommandRun& run : {edited}) {
      EXPECT_EQ(run.status, 3) << c.options << ": " << run.err;
      EXPECT_TRUE(run.err.find("$TMPDIR (" + folder.path().string() + ")") != std::string::npos ||
                  run.err.find(folder.path().string() + "/stashbox-") != std::string::npos)
          << run.err;
      std::string said = run.err;
      for (char& letter : said) letter = static_cast<char>(std::tolower(letter));
      EXPECT_NE(said.find(c.cause), std::string::npos) << run.err;
    }
  }
}

void setTimesAnHourBack(const fs::path& path) {
  const struct timespec back[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), back, AT_SYMLINK_NOFOLLOW), 0) << errno;
}

// A folder in the temporary folder named like the command's: what it
// holds, and whether a later run may take it for the command's leftover.
struct LookAlike {
  const char* name;
  const char* mark;                 // the mark's text; null: none
  bool markHardLinked;              // the mark a second name of a file elsewhere
  std::vector<const char*> others;  // more regular files in it
  bool removed;
};

const LookAlike kLookAlikes[] = {
    {"the command's own, with edit's text",
     "stashbox private folder\nalso f.sbx.txt\n",
     false,
     {"new", "f.sbx.txt"},
     true},
    {"the command's own, empty but its mark", "stashbox private folder\n", false, {}, true},
    {"empty, no mark", nullptr, false, {}, false},
    {"files, no mark", nullptr, false, {"new", "photo.jpg"}, false},
    {"an empty mark", "", false, {"new"}, false},
    {"a mark of other words", "my notes\n", false, {"new"}, false},
    {"a hard-linked mark", "stashbox private folder\n", true, {"new"}, false},
    {"a mark and another file", "stashbox private folder\n", false, {"new", "photo.jpg"}, false},
    {"a mark naming a file, another beside",
     "stashbox private folder\nalso a.txt\n",
     false,
     {"a.txt", "b.txt"},
     false},
};

class LookAlikeTest : public testing::TestWithParam<LookAlike> {};

TEST_P(LookAlikeTest, OnlyTheCommandsOwnMarkedFolderGoes) {
  const LookAlike& alike = GetParam();
  TempDir folder;
  const fs::path temporary = folder.path() / "tmp";
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directories(temporary);
  fs::create_directories(elsewhere);
  ASSERT_EQ(chmod(temporary.c_str(), 0700), 0);
  const fs::path leftover = temporary / "stashbox-Ab12CD";
  fs::create_directory(leftover);
  ASSERT_EQ(chmod(leftover.c_str(), 0700), 0);
  for (const char* other : alike.others) writeBytes(leftover / other, "the user's");
  if (alike.mark != nullptr) {
    if (alike.markHardLinked) {
      writeBytes(elsewhere / "kept", alike.mark);
      fs::create_hard_link(elsewhere / "kept", leftover / "mark");
    } else {
      writeBytes(leftover / "mark", alike.mark);
    }
    setTimesAnHourBack(leftover / "mark");
  }
  setTimesAnHourBack(leftover);

  const CommandRun run = unchangedEdit(temporary);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::exists(leftover), !alike.removed);
  if (!alike.removed) {
    for (const char* other : alike.others) {
      EXPECT_EQ(readBytes(leftover / other), "the user's");
    }
    if (alike.mark != nullptr) {
      EXPECT_EQ(readBytes(leftover / "mark"), alike.mark);
    }
  }
  if (alike.markHardLinked) {
    EXPECT_EQ(readBytes(elsewhere / "kept"), alike.mark);
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, LookAlikeTest, testing::ValuesIn(kLookAlikes),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Beside the file, with the folder's lock held, an unmarked folder of the
// command's look stays too.
TEST(LookAlikeBesideTest, AnEmptyFolderOfTheCommandsLookStays) {
  TempDir folder;
  const std::string file = folder.file("f.sbx");
  ASSERT_EQ(runStashbox({"save", file, "[#a: 1]"}).status, 0);
  for (const char* name : {".stashbox-photos", ".stashbox-Ab12CD"}) {
    fs::create_directory(folder.path() / name);
  }
  ASSERT_EQ(runStashbox({"set", file, "a", "2"}).status, 0);
  EXPECT_TRUE(fs::is_directory(folder.path() / ".stashbox-photos"));
  EXPECT_TRUE(fs::is_directory(folder.path() / ".stashbox-Ab12CD"));
}

// A killed edit leaves its text, and the lock on its mark, to the editor,
// which inherits that descriptor and nothing else of the command's, with
// the signals at their defaults; no later run takes the folder while the
// editor runs, however old it looks.
TEST(EditorInheritanceTest, AKilledEditsTextStaysWhileItsEditorRuns) {
  TempDir folder;
  const fs::path temporary = folder.path() / "tmp";
  fs::create_directory(temporary);
  ASSERT_EQ(chmod(temporary.c_str(), 0700), 0);
  const std::string file = folder.file("f.sbx");
  ASSERT_EQ(runStashbox({"save", file, "[#a: 1]"}).status, 0);
  const fs::path seen = folder.path() / "seen";
  const fs::path started = folder.path() / "started";
  const std::string editor = "ls -l /proc/$$/fd > '" + seen.string() +
                             "'; grep -E '^Sig(Blk|Ign)' /proc/$$/status >> '" + seen.string() +
                             "'; echo \"$1\" > '" + started.string() + "'; sleep 30 #";
  ChildOptions options;
  options.environment = {"TMPDIR=" + temporary.string(), "EDITOR=" + editor, "PATH=/usr/bin:/bin"};
  options.ownProcessGroup = true;  // the editor's processes in the command's group
  const pid_t command = startChild({STASHBOX_PROGRAM, "edit", file}, options);
  ASSERT_GT(command, 0);
  for (int i = 0; i < 500 && !fs::exists(started); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(started));
  kill(command, SIGKILL);
  waitForChild(command);

  std::string text = readBytes(started);
  text.pop_back();
  const fs::path textFolder = fs::path(text).parent_path();
  ASSERT_TRUE(fs::exists(text));
  setTimesAnHourBack(textFolder / "mark");
  setTimesAnHourBack(textFolder);
  EXPECT_EQ(unchangedEdit(temporary).status, 0);
  EXPECT_TRUE(fs::exists(text)) << "taken while its editor runs";

  // Of what the test's folder holds, the editor has open only its own
  // output and the mark (the file, its folder or their locks never), with
  // no signal blocked or ignored (the C library's own aside).
  const std::string inherited = readBytes(seen);
  size_t ours = 0;
  for (size_t at = inherited.find(folder.path().string()); at != std::string::npos;
       at = inherited.find(folder.path().string(), at + 1)) {
    ++ours;
  }
  EXPECT_EQ(ours, 2u) << inherited;
  EXPECT_NE(inherited.find(" -> " + seen.string() + "\n"), std::string::npos) << inherited;
  EXPECT_NE(inherited.find(" -> " + temporary.string() + "/"), std::string::npos) << inherited;
  EXPECT_NE(inherited.find("SigBlk:\t0000000000000000"), std::string::npos) << inherited;
  EXPECT_NE(inherited.find("SigIgn:\t"), std::string::npos) << inherited;
  const size_t ignored = inherited.find("SigIgn:\t");
  // Signals 1 to 31; the C library keeps 32 and 33 for itself.
  EXPECT_EQ(std::stoull(inherited.substr(ignored + 8, 16), nullptr, 16) & 0x7fffffffULL, 0u)
      << inherited;

  // The editor gone, the folder is a leftover like any other.
  kill(-command, SIGKILL);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(unchangedEdit(temporary).status, 0);
  EXPECT_FALSE(fs::exists(textFolder));
}

}  // namespace

#endif  // _WIN32
