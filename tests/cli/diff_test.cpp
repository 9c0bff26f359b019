// stashbox diff: values compared by structure, one line per difference
// with its path, and the exit statuses diff gives.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::runStashbox;

struct Case {
  const char* name;
  const char* first;
  const char* second;
  int status;
  const char* out;
};

const Case kCases[] = {
    {"equal", "[#a: 1, #b: [1, 2]]", "[#a: 1, #b: [1, 2]]", 0, ""},
    {"the order of properties does not count", "[#a: 1, #b: 2]", "[#b: 2, #a: 1]", 0, ""},
    {"symbols in any case", "[#Width: 1]", "[#width: 1]", 0, ""},
    {"nested change", "[#window: [#width: 640, #height: 480]]",
     "[#window: [#width: 800, #height: 480]]", 1, "window.width: 640 -> 800\n"},
    {"appended entry", "[#recent: [\"a.txt\", \"b.txt\"]]",
     "[#recent: [\"a.txt\", \"b.txt\", \"c.txt\"]]", 1, "+ recent.3: \"c.txt\"\n"},
    {"removed entry", "[#recent: [1, 2, 3]]", "[#recent: [1]]", 1,
     "- recent.2\n- recent.3\n"},
    {"removed and added properties", "[#colour: 3, #a: 1]", "[#a: 1, #size: 2]", 1,
     "- colour\n+ size: 2\n"},
    {"keys of other kinds in brackets", "[7: 1, \"file name\": 2, 2.5: 3, #sym: 4]",
     "[7: 9, \"file name\": 8, 2.5: 7, #sym: 6]", 1,
     "[7]: 1 -> 9\n[\"file name\"]: 2 -> 8\n[2.5]: 3 -> 7\nsym: 4 -> 6\n"},
    {"a symbol that is no plain name", "[symbol(\"two words\"): 1]",
     "[symbol(\"two words\"): 2]", 1, "[symbol(\"two words\")]: 1 -> 2\n"},
    {"a repeated property by its position", "[#x: 1, #x: 2]", "[#x: 1, #x: 3, #x: 4]", 1,
     "2: 2 -> 3\n+ 3: 4\n"},
    {"a change of kind", "[#a: [1]]", "[#a: [#b: 1]]", 1, "a: [1] -> [#b: 1]\n"},
    {"the whole value", "1", "2", 1, "(the whole value): 1 -> 2\n"},
    {"float bits", "[1.0]", "[1.0000000000000002]", 1, "1: 1.0 -> 1.0000000000000002\n"},
};

class DiffTest : public testing::TestWithParam<Case> {
 protected:
  TempDir folder_;
};

TEST_P(DiffTest, PrintsOneLinePerDifference) {
  const std::string a = folder_.file("a.sbx"), b = folder_.file("b.sbx");
  ASSERT_EQ(runStashbox({"save", a, GetParam().first}).status, 0);
  ASSERT_EQ(runStashbox({"save", b, GetParam().second}).status, 0);
  const CommandRun run = runStashbox({"diff", a, b});
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Values, DiffTest, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

class DiffFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runStashbox({"save", a_, "[#w: 640, #old: 1, #r: [1]]"}).status, 0);
    ASSERT_EQ(runStashbox({"save", b_, "[#w: 800, #r: [1, #two]]"}).status, 0);
  }
  TempDir folder_;
  const std::string a_ = folder_.file("a.sbx"), b_ = folder_.file("b.sbx");
};

TEST_F(DiffFilesTest, JsonListsEachDifferenceWithItsValues) {
  const CommandRun run = runStashbox({"diff", a_, b_, "--json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            R"([{"path":"w","change":"changed","before":640,"after":800},)"
            R"({"path":"old","change":"removed","before":1},)"
            R"({"path":"r.2","change":"added","after":{"symbol":"two"}}])"
            "\n");
  EXPECT_EQ(runStashbox({"diff", a_, a_, "--json"}).out, "[]\n");
}

TEST_F(DiffFilesTest, AFileThatDoesNotLoadIsTroubleWithItsCode) {
  const std::string missing = folder_.file("missing.sbx");
  const CommandRun run = runStashbox({"diff", a_, missing});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "stashbox: " + missing + ": error 9002: file not found\n");
  const std::string damaged = folder_.file("damaged.sbx");
  cli_test::writeBytes(cli_test::PathFromUtf8(damaged), std::string("\x00\x02\x00\x04", 4));
  const CommandRun second = runStashbox({"diff", damaged, a_});
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err.rfind("stashbox: " + damaged + ": error ", 0), 0u) << second.err;
}

TEST_F(DiffFilesTest, OneFileMayComeFromStandardInput) {
  const std::string bytes = cli_test::readBytes(cli_test::PathFromUtf8(b_));
  const CommandRun run = runStashbox({"diff", a_, "-"}, bytes);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "w: 640 -> 800\n- old\n+ r.2: #two\n");
  EXPECT_EQ(runStashbox({"diff", "-", "-"}, bytes).status, 2);
}

}  // namespace
