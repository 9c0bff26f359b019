// stashbox save and load: values through the loaded module to a file and
// back, the file's bytes, standard input and the preferences folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

class SaveLoadTest : public testing::Test {
 protected:
  TempDir folder_;
};

struct RoundTrip {
  const char* text;     // what is saved
  const char* printed;  // what load prints (the value text's own form)
};

const RoundTrip kRoundTrips[] = {
    {"42", "42"},
    {"-2147483648", "-2147483648"},
    {"VOID", "VOID"},
    {"1.5", "1.5"},
    {"1", "1"},
    {"1.0", "1.0"},
    {"-0.0", "-0.0"},
    {"inf", "inf"},
    {"nan", "nan"},
    {"\"\"", "\"\""},
    {"\"caf\xC3\xA9 \xE2\x82\xAC\"", "\"caf\xC3\xA9 \xE2\x82\xAC\""},  // café €
    {"\"a \\\"b\\\"\\n\\t\\\\\"", "\"a \\\"b\\\"\\n\\t\\\\\""},
    {"#sym", "#sym"},
    {"symbol(\"two words\")", "symbol(\"two words\")"},
    {"[]", "[]"},
    {"[:]", "[:]"},
    {"[1,2 ,[3,[\"x\"]]]", "[1, 2, [3, [\"x\"]]]"},
    {"[#name: \"Ada\", #pos: point(3, -4), #box: rect(1, 2, 3, 4), #tags: [#a, #b]]",
     "[#name: \"Ada\", #pos: point(3, -4), #box: rect(1, 2, 3, 4), #tags: [#a, #b]]"},
    {"[\"\xC3\x9C\": 1, 2: #two, #a: [:]]", "[\"\xC3\x9C\": 1, 2: #two, #a: [:]]"},  // "Ü"
};

class RoundTripTest : public SaveLoadTest, public testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, LoadPrintsWhatWasSaved) {
  const std::string file = folder_.file("value.bin");
  const CommandRun save = runStashbox({"save", file, GetParam().text});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(save.out, "");
  EXPECT_EQ(save.err, "");
  const CommandRun load = runStashbox({"load", file});
  EXPECT_EQ(load.status, 0) << load.err;
  EXPECT_EQ(load.out, std::string(GetParam().printed) + "\n");
  EXPECT_EQ(load.err, "");
}

INSTANTIATE_TEST_SUITE_P(Values, RoundTripTest, testing::ValuesIn(kRoundTrips));

TEST_F(SaveLoadTest, SavesThePropertyListAsTheDocumentedBytes) {
  const std::string file = folder_.file("f");
  ASSERT_EQ(runStashbox({"save", file, "[#a: 1, #b: \"x\"]"}).status, 0);
  const std::string expected(
      "\x00\x01"                                  // version 1
      "\x00\x04"                                  // header size 4
      "\x00\x00\x00\x30"                          // symbol table at offset 48
      "\x00\x00\x00\x02"                          // two symbols
      "\x00\x00\x00\x0A"                          // code 10, property list
      "\x00\x02"                                  // two pairs
      "\x00\x00\x00\x02\x00\x00"                  // property: symbol 0 (#a)
      "\x00\x00\x00\x01\x00\x00\x00\x01"          // value: integer 1
      "\x00\x00\x00\x02\x00\x01"                  // property: symbol 1 (#b)
      "\x00\x00\x00\x03\x00\x00\x00\x02\x78\x00"  // value: string of 2 bytes, "x" and zero
      "\x00\x02\x61\x00"                          // symbol 0: length 2, "a" and zero
      "\x00\x02\x62\x00",                         // symbol 1: length 2, "b" and zero
      56);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(file)), expected);
}

// UTF-8 on the command line, Windows-1252 in Lingo, Mac Roman in the file.
TEST_F(SaveLoadTest, StoresCommandLineTextInMacRoman) {
  const std::string file = folder_.file("f");
  ASSERT_EQ(runStashbox({"save", file, "\"\xC3\xA9\""}).status, 0);  // "é"
  const std::string expected(
      "\x00\x01\x00\x04"                  // version 1, header size 4
      "\x00\x00\x00\x16"                  // symbol table at offset 22, the end
      "\x00\x00\x00\x00"                  // no symbols
      "\x00\x00\x00\x03\x00\x00\x00\x02"  // code 3, string of 2 bytes
      "\x8E\x00",                         // e acute in Mac Roman, and zero
      22);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(file)), expected);
}

TEST_F(SaveLoadTest, TakesFileNamesOutsideAscii) {
  const std::string name = "caf\xC3\xA9 \xE2\x82\xAC.bin";  // café €.bin
  const std::string file = folder_.file(name);
  ASSERT_EQ(runStashbox({"save", file, "[7]"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / cli_test::PathFromUtf8(name)));
  EXPECT_EQ(runStashbox({"load", file}).out, "[7]\n");
}

TEST_F(SaveLoadTest, SavingAgainReplacesTheFile) {
  const std::string file = folder_.file("f");
  ASSERT_EQ(runStashbox({"save", file, "[\"a long list\", \"of several strings\"]"}).status, 0);
  ASSERT_EQ(runStashbox({"save", file, "1"}).status, 0);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(file)).size(), 20u);  // header and one integer
  EXPECT_EQ(runStashbox({"load", file}).out, "1\n");
}

TEST_F(SaveLoadTest, ValuesMayBeginWithADash) {
  struct Case {
    std::vector<std::string> saveArgs;
    const char* printed;
  };
  const std::string file = folder_.file("f");
  const Case cases[] = {
      {{"save", file, "-1.5"}, "-1.5"},  // a digit after the dash: no option
      {{"save", file, "-7"}, "-7"},
      {{"save", file, "--", "-inf"}, "-inf"},
      {{"save", "--type", "TEXT", "--", file, "-inf"}, "-inf"},
  };
  for (const Case& c : cases) {
    const CommandRun save = runStashbox(c.saveArgs);
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(runStashbox({"load", file}).out, std::string(c.printed) + "\n");
  }
}

struct StdinCase {
  const char* name;
  const char* input;
  const char* printed;
};

const StdinCase kStdinCases[] = {
    {"one line", "[#a: 1]", "[#a: 1]"},
    {"with its line end", "[#a: 1]\n", "[#a: 1]"},
    {"with a Windows line end", "\"x\"\r\n", "\"x\""},
    {"non-ASCII", "\"\xC3\xA9t\xC3\xA9\"\n", "\"\xC3\xA9t\xC3\xA9\""},  // "été"
};

class StdinTest : public SaveLoadTest, public testing::WithParamInterface<StdinCase> {};

TEST_P(StdinTest, DashReadsTheValueFromStandardInput) {
  const std::string file = folder_.file("f");
  const CommandRun save = runStashbox({"save", file, "-"}, GetParam().input);
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(runStashbox({"load", file}).out, std::string(GetParam().printed) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Inputs, StdinTest, testing::ValuesIn(kStdinCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST_F(SaveLoadTest, TypeAndCreatorChangeNothingInTheFile) {
  const std::string plain = folder_.file("plain"), typed = folder_.file("typed");
  ASSERT_EQ(runStashbox({"save", plain, "[#a: \"b\"]"}).status, 0);
  const CommandRun save =
      runStashbox({"save", typed, "[#a: \"b\"]", "--type", "TEXT", "--creator", "ttxt"});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(typed)), readBytes(cli_test::PathFromUtf8(plain)));
}

TEST_F(SaveLoadTest, PrefsFolderPutsTheFileInThePreferencesFolder) {
  const std::filesystem::path prefs = cli_test::usePrefsFolder(folder_.path());
  const std::string name = "stashbox-cli-test-" + std::to_string(cli_test::processId()) + ".bin";
  const std::filesystem::path stored = prefs / name;
  struct Cleanup {
    std::filesystem::path file;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  } cleanup{stored};

  // The flag with others too: the module finds #prefsFolder among them.
  const CommandRun save = runStashbox(
      {"save", name, "[#where: #prefs]", "--prefs-folder", "--type", "TEXT", "--creator", "ttxt"});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_TRUE(std::filesystem::exists(stored));
  EXPECT_FALSE(std::filesystem::exists(name));  // nothing in the working directory
  EXPECT_EQ(runStashbox({"load", name, "--prefs-folder"}).out, "[#where: #prefs]\n");
  // Messages name the path that the module used.
  EXPECT_EQ(runStashbox({"load", name + "x", "--prefs-folder"}).err,
            "stashbox: " + cli_test::Utf8FromPath(prefs / (name + "x")) +
                ": error 9002: file not found\n");
  // Without the flag the name means the working directory, where it is not.
  EXPECT_EQ(runStashbox({"load", name}).err,
            "stashbox: " + name + ": error 9002: file not found\n");
}

}  // namespace
