// Paths that count from the end, properties named by their value text in
// brackets, and insert before a position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

// Eight entries whose keys are of different types, so that bracketed steps can be told apart from
// names and positions. The key "a.b]" contains the characters that otherwise end a step.
const char* const kValue =
    "[#recent: [\"a\", \"b\", \"c\"], 7: #seven, 2.5: \"half\", \"name\": 1, #Sym: 2, "
    "[1, 2]: \"list key\", \"a.b]\": 3, 8: [#deep: [10, 20]]]";

class PathFormsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(runStashbox({"save", file_, kValue}).status, 0); }

  TempDir folder_;
  const std::string file_ = folder_.file("forms.sbx");
};

struct GetCase {
  const char* path;
  int status;
  const char* out;  // or, with status 1 or 2, what stderr holds
};

// Negative positions count from the end: recent has 3 entries, so -1 is the third, -3 the first,
// and -4 names nothing. Brackets make a number a key, so "[7]" finds the property 7 and not the
// seventh entry. A path that cannot be read gives status 2, one that finds nothing gives 1. A lone
// "-" is read as a name, which a list cannot have.
const GetCase kGetCases[] = {
    {"recent.-1", 0, "\"c\""},
    {"recent.-3", 0, "\"a\""},
    {"-1", 0, "[#deep: [10, 20]]"},  // the last entry of the property list
    {"[7]", 0, "#seven"},
    {"[2.5]", 0, "\"half\""},
    {"[#sym]", 0, "2"},  // symbols match in any case
    {"[#SYM]", 0, "2"},
    {"[\"name\"]", 0, "1"},
    {"[ [1,2] ]", 0, "\"list key\""},  // spaces do not count in value text
    {"[\"a.b]\"]", 0, "3"},            // a dot or bracket inside a string is no end
    {"[8].deep.-1", 0, "20"},
    {"recent.-4", 1, "step 2 '-4': 'recent' has 3 entries"},
    {"[\"Name\"]", 1, "step 1 '[\"Name\"]': the value has no property [\"Name\"]"},
    {"[7.0]", 1, "the value has no property [7.0]"},  // a float is no integer
    {"recent.[1]", 1, "'recent' is a list, whose entries have positions, not names"},
    {"[7", 2, "PATH '[7': the bracketed step from character 1 has no end"},
    {"[7]x", 2, "a '.' must follow the bracketed step at character 4"},
    {"[)]", 2, "step '[)]' holds no value text: column 1"},
    {"[\"a\\x00\"]", 2, "step '[\"a\\x00\"]' holds no value text"},  // no zero byte in a key
    {"recent.-0", 2, "step '-0' is no position from 1 to 2147483647"},
    {"recent.-", 1, "'recent' is a list, whose entries have positions, not names"},
};

class PathFormsGetTest : public PathFormsTest, public testing::WithParamInterface<GetCase> {};

TEST_P(PathFormsGetTest, FindsTheValueOrNamesTheStep) {
  const CommandRun run = runStashbox({"get", file_, GetParam().path});
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  // A value is compared whole, but for a failure a part of the message is enough, together with
  // nothing on standard output.
  if (GetParam().status == 0) {
    EXPECT_EQ(run.out, std::string(GetParam().out) + "\n");
  } else {
    EXPECT_NE(run.err.find(GetParam().out), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathFormsGetTest, testing::ValuesIn(kGetCases));

struct ChangeCase {
  std::vector<std::string> args;  // the subcommand, then what follows the file
  // Fetching just the part that changed keeps the rows short; what happened to the rest of the
  // file is not compared.
  const char* path;               // what to get afterwards
  const char* printed;
};

// insert puts the entry before the one named, so "recent.-1" places "z" before "c", not at the
// end; position 4, one past the 3 entries, appends. New properties go last, which is why key 9 is
// found at -1. After #Sym is removed, -2 is the entry "a.b]", with the value 3.
const ChangeCase kChangeCases[] = {
    {{"insert", "recent.1", "\"z\""}, "recent", "[\"z\", \"a\", \"b\", \"c\"]"},
    {{"insert", "recent.3", "\"z\""}, "recent", "[\"a\", \"b\", \"z\", \"c\"]"},
    {{"insert", "recent.4", "\"z\""}, "recent", "[\"a\", \"b\", \"c\", \"z\"]"},  // appends
    {{"insert", "recent.-1", "\"z\""}, "recent", "[\"a\", \"b\", \"z\", \"c\"]"},
    {{"insert", "recent.-3", "\"z\""}, "recent", "[\"z\", \"a\", \"b\", \"c\"]"},
    {{"insert", "[8].deep.1", "{\"point\": [1, 2]}", "--json"},
     "[8].deep",
     "[point(1, 2), 10, 20]"},
    {{"set", "recent.-1", "\"last\""}, "recent", "[\"a\", \"b\", \"last\"]"},
    {{"set", "[2.5]", "0.5"}, "[2.5]", "0.5"},
    {{"set", "[#new]", "1"}, "new", "1"},  // a missing key is added
    {{"set", "[9]", "#nine"}, "-1", "#nine"},
    {{"remove", "recent.-1"}, "recent", "[\"a\", \"b\"]"},
    {{"remove", "[#sym]"}, "-2", "3"},
};

class PathFormsChangeTest : public PathFormsTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(PathFormsChangeTest, SavesTheChangedValue) {
  std::vector<std::string> args = GetParam().args;
  args.insert(args.begin() + 1, file_);
  const CommandRun run = runStashbox(args);
  // Fatal, because reading the file back says nothing about a change that failed.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(runStashbox({"get", file_, GetParam().path}).out,
            std::string(GetParam().printed) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Changes, PathFormsChangeTest, testing::ValuesIn(kChangeCases));

struct RefusedCase {
  std::vector<std::string> args;
  int status;
  const char* says;
};

// With 3 entries insert accepts positions 1 to 4, so 5 is the first one refused. A negative
// position must name an existing entry, so -4 appends nothing, for set as well as for insert.
// Unreadable VALUE text is a usage error, hence 2 in the last row.
const RefusedCase kRefusedCases[] = {
    {{"insert", "recent.5", "1"}, 1, "step 2 '5': 'recent' has 3 entries"},
    {{"insert", "recent.-4", "1"}, 1, "step 2 '-4': 'recent' has 3 entries"},
    {{"insert", "[8].1", "1"},
     1,
     "step 2 '1': '[8]' is a property list: insert puts entries into a list; set adds a "
     "property"},
    {{"insert", "recent.x", "1"}, 1, "'recent' is a list, whose entries have positions"},
    {{"insert", "[7].1", "1"}, 1, "step 2 '1': '[7]' is no list: #seven"},
    {{"set", "recent.-4", "1"}, 1, "step 2 '-4': 'recent' has 3 entries"},
    {{"insert", "recent.1", "[1"}, 2, "cannot read VALUE"},
};

class PathFormsRefusedTest : public PathFormsTest,
                             public testing::WithParamInterface<RefusedCase> {};

TEST_P(PathFormsRefusedTest, LeavesTheFileAsItWas) {
  // Compares bytes, not the loaded value, so even saving an equal value in a different form would
  // be noticed.
  const std::string before = readBytes(cli_test::PathFromUtf8(file_));
  std::vector<std::string> args = GetParam().args;
  args.insert(args.begin() + 1, file_);
  const CommandRun run = runStashbox(args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(file_)), before);
}

INSTANTIATE_TEST_SUITE_P(Changes, PathFormsRefusedTest, testing::ValuesIn(kRefusedCases));

}  // namespace
