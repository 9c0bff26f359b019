// The Lingo call helper: arguments reach the module as values, results
// come back as text, and file names reach the file system as written.
#include "lingo_calls.h"

#include <filesystem>

#include "file_bytes.h"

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
  EXPECT_TRUE(std::filesystem::is_regular_file(pathFromUtf8(dir.file(name))));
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
