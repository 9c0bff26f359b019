// The Lingo call helper: arguments reach the module as values, results
// come back as text, and file names reach the file system as written.
#include "lingo_calls.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "hostsim/values/held_value.h"

namespace {

TEST_F(LingoTest, AValueSavedLoadsBackEqual) {
  const char* const kValues[] = {"[#a: 1, #b: \"x\"]", "7", "\"caf\xC3\xA9\"", "[]"};
  for (const char* value : kValues) {
    EXPECT_EQ(lingo.save(dir.file("a.sav"), value), "VOID") << value;
    EXPECT_EQ(lingo.load(dir.file("a.sav")), value);
  }
}

TEST_F(LingoTest, FileNamesReachTheFileSystemAsWritten) {
  const std::string name = "caf\xC3\xA9 \xE2\x82\xAC.sav";  // café €.sav
  EXPECT_EQ(lingo.save(dir.file(name), "1"), "VOID");
  EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(dir.file(name))));
  EXPECT_EQ(lingo.load(dir.file(name)), "1");
}

TEST_F(LingoTest, FailuresComeBackAsTheirCode) {
  EXPECT_EQ(lingo.load(dir.file("missing.sav")), "9002");
  EXPECT_EQ(lingo.lastStatus(), kStatusOk);
  EXPECT_EQ(lingo.getError(9002), "file not found");
  EXPECT_EQ(lingo.getError(0), "unknown error");
}

TEST_F(LingoTest, OptionsArePassedAsTheLastArgument) {
  EXPECT_EQ(lingo.save(dir.file("a.sav"), "[1]", "[#type: \"TEXT\", #creator: \"ttxt\"]"), "VOID");
  EXPECT_EQ(lingo.load(dir.file("a.sav"), "[:]"), "[1]");
  EXPECT_EQ(host.log().matching("list.GetProperty").size(), 2u);
}

}  // namespace

// The driver tells a failed call's result code from an integer that the
// file holds, without the call log: the host notes when each integer is
// made.
TEST_F(LingoTest, TheDriverTellsAResultCodeFromAStoredInteger) {
  host.log().enable(false);
  ASSERT_EQ(lingo.save(dir.file("holds9002.sav"), "9002"), "VOID");
  ASSERT_EQ(lingo.save(dir.file("holds0.sav"), "0"), "VOID");
  struct Case {
    const char* what;
    int32_t method;
    std::vector<std::string> args;  // value text; file names are in dir
    std::optional<int32_t> failureCode;
    const char* result;
  };
  const std::string missing = dir.file("missing.sav");
  const std::string noFolder = dir.file("no/such/folder.sav");
  const Case kCases[] = {
      {"a load of a file holding 9002", Lingo::kLoad, {dir.file("holds9002.sav")}, {}, "9002"},
      {"a load of a file holding 0", Lingo::kLoad, {dir.file("holds0.sav")}, {}, "0"},
      {"a load of a missing file", Lingo::kLoad, {missing}, 9002, "9002"},
      {"a save into a missing folder", Lingo::kSave, {noFolder, "[1]"}, 9001, "9001"},
      {"a save that works", Lingo::kSave, {dir.file("new.sav"), "[1]"}, {}, "VOID"},
      {"a message", Lingo::kGetError, {}, {}, "\"file not found\""},
  };
  for (const Case& c : kCases) {
    hostsim::HeldArguments args(host);
    for (size_t i = 0; i < c.args.size(); ++i) {
      const bool isFile = c.method != Lingo::kGetError && i == 0;
      args.add(isFile ? lingo.fileName(c.args[i]) : host.parse(c.args[i]));
    }
    if (c.method == Lingo::kGetError) args.add(host.parse("9002"));
    const hostsim::LingoResult r = lingo.run(c.method, args.span());
    EXPECT_EQ(r.status, kStatusOk) << c.what;
    EXPECT_EQ(r.failureCode, c.failureCode) << c.what;
    EXPECT_EQ(r.failed(), c.failureCode.has_value()) << c.what;
    EXPECT_EQ(host.print(r.value.get()), c.result) << c.what;
  }
  EXPECT_TRUE(host.log().lines().empty());
}
