// How a host program learns method names and indices from a registered
// method table.
#include "hostsim/method_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "module/method_table.h"

namespace {

struct Case {
  const char* name;
  const char* text;
  std::vector<std::string> methods;
};

const Case kCases[] = {
    // The table the module registers, read from the module's own source.
    {"module table", kMethodTable, {"savePropsToDisk", "loadPropsFromDisk", "stashBoxGetError"}},
    {"empty", "", {}},
    {"only the xtra line", "xtra stashBox", {}},
    // Instance methods (no '*') count in the order of the lines too.
    {"instance and global methods",
     "xtra x\nnew object me\n*  globalOne\nother me, integer n",
     {"new", "globalOne", "other"}},
    {"comments and blank lines",
     "xtra x\n\n   -- a comment\n\t\n* one\n  --two\n*three",
     {"one", "three"}},
    {"carriage returns", "xtra x\r\n* one integer n\r\n* two\r\n", {"one", "two"}},
    {"a method line right after the start", "* first\n* second", {"first", "second"}},
    {"a star without a name", "xtra x\n*\n* named", {"named"}},
};

class MethodTableTest : public testing::TestWithParam<Case> {};

TEST_P(MethodTableTest, ListsMethodsInLineOrder) {
  EXPECT_EQ(hostsim::MethodTable(GetParam().text).names(), GetParam().methods);
}

INSTANTIATE_TEST_SUITE_P(Tables, MethodTableTest, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST(MethodTable, FindsIndicesIgnoringCase) {
  const hostsim::MethodTable table(kMethodTable);
  EXPECT_EQ(table.indexOf("savePropsToDisk"), 0);
  EXPECT_EQ(table.indexOf("LOADPROPSFROMDISK"), 1);
  EXPECT_EQ(table.indexOf("stashboxgeterror"), 2);
  EXPECT_EQ(table.indexOf("stashBox"), std::nullopt);  // the xtra's name is no method
  EXPECT_EQ(table.indexOf("type"), std::nullopt);      // nor is a word of a comment
  EXPECT_EQ(table.indexOf("savePropsToDis"), std::nullopt);
}

}  // namespace
