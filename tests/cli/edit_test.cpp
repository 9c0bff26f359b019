// stashbox edit: the value in the user's editor (a fake editor here that
// replaces text, or fails), saved when the text changed, the editor opened
// again with the error when the text does not read or the module refuses
// the value, and the file left as it was whenever edit gives up.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/platform/editor.h"
#include "hostsim/loader/module_loader.h"
#include "tests/cli/run_command.h"
#include "tests/support/scoped_environment.h"

namespace {

using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string FakeEditor() {
#ifdef _WIN32
  return loader::ExecutableDirectory() + "\\fake_editor.exe";
#else
  return loader::ExecutableDirectory() + "/fake_editor";
#endif
}

class EditTest : public testing::Test {
 protected:
  void SetUp() override {
    visual_.unset();
    ASSERT_EQ(runStashbox({"save", file_, "[#window: [#width: 640], #name: \"Ada\"]"}).status, 0);
    before_ = readBytes(cli_test::PathFromUtf8(file_));
  }

  // EDITOR is the fake editor with these words before the file, each
  // quoted for the shell (# would begin a comment).
  void UseEditor(const std::string& words) {
    std::string command = Quoted(FakeEditor()) + " log " + Quoted(log_);
    std::istringstream in(words);
    for (std::string word; in >> word;) command += " " + Quoted(word);
    editor_.set(command);
  }
  std::string Log() { return readBytes(cli_test::PathFromUtf8(log_)); }
  // edit with standard input a terminal, where `answers` are typed.
  CommandRun OnTerminal(const std::vector<std::string>& args, const std::string& answers) {
    std::vector<std::string> line{"stashbox"};
    line.insert(line.end(), args.begin(), args.end());
    std::istringstream in(answers);
    std::ostringstream out, err;
    cli::Streams io{in, out, err, false, true};
    const int status = cli::RunCommand(line, io);
    return {status, out.str(), err.str()};
  }
  size_t Edits() {
    const std::string log = Log();
    size_t count = 0;
    for (size_t at = log.find("=== edit"); at != std::string::npos;
         at = log.find("=== edit", at + 1)) {
      ++count;
    }
    return count;
  }
  std::string Loaded() { return runStashbox({"load", file_}).out; }
  bool Untouched() { return readBytes(cli_test::PathFromUtf8(file_)) == before_; }

  ScopedEnvironment editor_{"EDITOR"};
  ScopedEnvironment visual_{"VISUAL"};
  TempDir folder_;
  const std::string file_ = folder_.file("prefs.sbx");
  const std::string log_ = folder_.file("editor.log");
  std::string before_;
};

TEST_F(EditTest, SavesTheEditedValue) {
  UseEditor("first 640 800");
  const CommandRun run = runStashbox({"edit", file_});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Loaded(), "[#window: [#width: 800], #name: \"Ada\"]\n");
  // The editor got the pretty text, and nothing is left beside the file.
  EXPECT_EQ(Log(), "=== edit\n[\n  #window: [\n    #width: 640\n  ],\n  #name: \"Ada\"\n]\n");
  EXPECT_EQ(cli_test::entriesBeside(folder_.path()), 2);
}

TEST_F(EditTest, VisualComesBeforeEditor) {
  editor_.set(Quoted(FakeEditor()) + " fail 7");
  visual_.set(Quoted(FakeEditor()) + " first Ada Bea");
  EXPECT_EQ(runStashbox({"edit", file_}).status, 0);
  EXPECT_EQ(Loaded(), "[#window: [#width: 640], #name: \"Bea\"]\n");
}

// An editor that gives the text back as it was, as one that detaches and
// returns at once does: nothing written, and said so.
TEST_F(EditTest, UnchangedTextWritesNothing) {
  UseEditor("");
  const CommandRun run = runStashbox({"edit", file_});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "stashbox: no changes made to " + file_ + "\n");
  EXPECT_TRUE(Untouched());
}

TEST_F(EditTest, AnEditorThatFailsLeavesTheFile) {
  UseEditor("fail 3 first 640 800");
  const CommandRun run = runStashbox({"edit", file_});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("exited with status 3; " + file_ + " is as it was"), std::string::npos)
      << run.err;
  EXPECT_TRUE(Untouched());
}

// Each case: what the first edit does, what the edit after the error does,
// the error the second edit shows, and how edit ends.
struct RetryCase {
  const char* name;
  const char* words;
  const char* shown;  // in the error lines
  int status;
  const char* loaded;  // afterwards; empty when the file is as it was
};

const RetryCase kRetryCases[] = {
    {"text that does not read, mended", "first 640 [640 again [640 640",
     // The line the user sees, below the two comment lines.
     "-- stashbox: the text does not read: line 3, column 1: '[' is not closed", 0,
     "[#window: [#width: 640], #name: \"Ada\"]\n"},
    {"text that does not read, given up", "first 640 640)",
     "-- stashbox: the text does not read: line 5, column 16: expected ',' or ']'", 1, ""},
    {"a value the module refuses, mended",
     "first #window #nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn "
     "again #nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn #w",
     "error 5002: could not convert from Lingo value (a symbol name of 64 characters, at most "
     "62)",
     0, "[#w: [#width: 640], #name: \"Ada\"]\n"},
    {"a value the module refuses, given up",
     "first #window #nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn",
     "error 5002", 1, ""},
};

class EditRetryTest : public EditTest, public testing::WithParamInterface<RetryCase> {};

TEST_P(EditRetryTest, OpensTheEditorAgainWithTheError) {
  UseEditor(GetParam().words);
  const CommandRun run = OnTerminal({"edit", file_}, "y\ny\n");
  EXPECT_NE(run.err.find("edit again? (y/n)"), std::string::npos) << run.err;
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  const std::string log = Log();
  const size_t second = log.find("=== edit\n--", 1);
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_NE(log.find(GetParam().shown, second), std::string::npos) << log;
  EXPECT_EQ(log.find("=== edit", second + 1), std::string::npos) << "a third edit:\n" << log;
  if (GetParam().status == 0) {
    EXPECT_EQ(Loaded(), GetParam().loaded);
  } else {
    EXPECT_TRUE(Untouched());
    EXPECT_NE(run.err.find("came back unchanged after the error"), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, EditRetryTest, testing::ValuesIn(kRetryCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_F(EditTest, AFileThatDoesNotLoadIsNeverEdited) {
  UseEditor("first 640 800");
  const std::string damaged = folder_.file("damaged.sbx");
  cli_test::writeBytes(cli_test::PathFromUtf8(damaged), std::string("\x00\x01", 2));
  const CommandRun run = runStashbox({"edit", damaged});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "stashbox: " + damaged +
                         ": error 5004: read error (at byte 2: the file ends inside the header)\n");
  EXPECT_FALSE(std::filesystem::exists(cli_test::PathFromUtf8(log_)));
  EXPECT_EQ(runStashbox({"edit", "-"}).status, 2);
}

// Without a terminal to ask on, the first failure ends edit: no editor
// that writes bad text runs again and again.
TEST_F(EditTest, WithoutATerminalTheFirstFailureEndsEditWithTheTextKept) {
  UseEditor("first 640 640)");
  const CommandRun run = runStashbox({"edit", file_});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Edits(), 1u);
  EXPECT_TRUE(Untouched());
  // The line as the user saved it; the text kept for them.
  EXPECT_NE(run.err.find("line 3, column 16"), std::string::npos) << run.err;
  const size_t kept = run.err.find("kept in ");
  ASSERT_NE(kept, std::string::npos) << run.err;
  const std::string keptFile = run.err.substr(kept + 8, run.err.find('\n', kept) - kept - 8);
  EXPECT_NE(readBytes(cli_test::PathFromUtf8(keptFile)).find("640)"), std::string::npos);
  std::filesystem::remove_all(cli_test::PathFromUtf8(keptFile).parent_path());
}

TEST_F(EditTest, NoOnATerminalEndsEditWithTheTextKept) {
  UseEditor("first 640 640)");
  const CommandRun run = OnTerminal({"edit", file_}, "n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Edits(), 1u);
  EXPECT_NE(run.err.find("edit again? (y/n)"), std::string::npos) << run.err;
  const size_t kept = run.err.find("kept in ");
  ASSERT_NE(kept, std::string::npos) << run.err;
  std::filesystem::remove_all(
      cli_test::PathFromUtf8(run.err.substr(kept + 8, run.err.find('\n', kept) - kept - 8))
          .parent_path());
}

TEST_F(EditTest, ANewFileStartsFromAnEmptyPropertyList) {
  UseEditor("first [:] [#level:3]");
  const std::string fresh = folder_.file("new.sbx");
  const CommandRun run = runStashbox({"edit", fresh});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Log(), "=== edit\n[:]\n");
  EXPECT_EQ(runStashbox({"load", fresh}).out, "[#level: 3]\n");
}

TEST_F(EditTest, OutputGetsTheEditedValueAndTheFileStays) {
  UseEditor("first 640 800");
  const std::string out = folder_.file("out.sbx");
  const CommandRun run = runStashbox({"edit", file_, "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(runStashbox({"load", out}).out, "[#window: [#width: 800], #name: \"Ada\"]\n");
}

#ifndef _WIN32
TEST_F(EditTest, AFileThisUserMayNotWriteIsRefusedBeforeTheEditorOpens) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  UseEditor("first 640 800");
  std::filesystem::permissions(cli_test::PathFromUtf8(file_), std::filesystem::perms::owner_read);
  const CommandRun run = runStashbox({"edit", file_});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("may not write the file"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(cli_test::PathFromUtf8(log_)));
}
#endif

// $VISUAL, else $EDITOR, else the system's own editor; an empty setting
// counts as none.
TEST(EditorCommandTest, FollowsVisualThenEditorThenTheSystem) {
  ScopedEnvironment visual("VISUAL"), editor("EDITOR");
#ifdef _WIN32
  const std::string system = "notepad";
#else
  const std::string system = "vi";
#endif
  struct Case {
    const char* visual;  // null: unset
    const char* editor;
    std::string chosen;
  };
  const Case cases[] = {
      {"code --wait", "nano", "code --wait"},
      {nullptr, "nano", "nano"},
      {"", "nano", "nano"},
      {nullptr, nullptr, system},
      {"", "", system},
  };
  for (const Case& c : cases) {
    c.visual ? visual.set(c.visual) : visual.unset();
    c.editor ? editor.set(c.editor) : editor.unset();
    EXPECT_EQ(cli::EditorCommand(), c.chosen) << (c.visual ? c.visual : "(unset)");
  }
}

#ifndef _WIN32
// The setting is a command line of the user's, read by the shell: here sed
// with its arguments.
TEST_F(EditTest, TheEditorSettingRunsThroughTheShell) {
  editor_.set("sed -i -e 's/640/1024/'");
  ASSERT_EQ(runStashbox({"edit", file_}).status, 0);
  EXPECT_EQ(Loaded(), "[#window: [#width: 1024], #name: \"Ada\"]\n");
  editor_.set("exit 4;");
  EXPECT_EQ(runStashbox({"edit", file_}).status, 1);
}
#endif

// Values nobody touched come back as they were: every NaN keeps its bits
// through the edited text, and through load | save -.
TEST_F(EditTest, NaNsOfEveryBitComeBackFromTheText) {
  const std::string nans =
      R"({"proplist":[[{"symbol":"n"},[{"float":"nan","bits":"7ff0000000000001"},)"
      R"({"float":"nan","bits":"fff8000000000000"}]],[{"symbol":"k"},4321]]})";
  ASSERT_EQ(runStashbox({"save", file_, "-", "--json"}, nans).status, 0);
  UseEditor("first 4321 5");
  const CommandRun run = runStashbox({"edit", file_});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Loaded(), "[#n: [nan(0x7ff0000000000001), nan(0xfff8000000000000)], #k: 5]\n");
  const std::string bytes = readBytes(cli_test::PathFromUtf8(file_));
  const CommandRun text = runStashbox({"load", file_});
  EXPECT_EQ(runStashbox({"save", "-", "-"}, text.out).out, bytes);
  EXPECT_EQ(runStashbox({"diff", file_, "-"}, bytes).status, 0);
}

}  // namespace
