// load --json and save --json: every kind keeps its kind and every bit, so
// a file loaded as JSON and saved from it is the same file, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::readBytes;
using cli_test::runStashbox;

class JsonTest : public testing::Test {
 protected:
  TempDir folder_;
};

struct JsonCase {
  const char* text;  // value text, saved first
  const char* json;  // what load --json prints
};

const JsonCase kJsonCases[] = {
    {"42", "42"},
    {"-2147483648", "-2147483648"},
    {"VOID", "null"},
    {"1.0", "1.0"},
    {"-0.0", "-0.0"},
    {"1e300", "1e+300"},
    {"0.1", "0.1"},
    {"inf", R"({"float":"inf"})"},
    {"-inf", R"({"float":"-inf"})"},
    {"nan", R"({"bits":"7ff8000000000000","float":"nan"})"},
    {"\"caf\xC3\xA9 \xE2\x82\xAC\"", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
    // Bytes that Windows-1252 leaves unassigned are the C1 controls of
    // the same number.
    {"\"\\x81\\x8d\\t\"", "\"\xC2\x81\xC2\x8D\\t\""},
    {"#sym", R"({"symbol":"sym"})"},
    {"symbol(\"two words\")", R"({"symbol":"two words"})"},
    {"point(-1, 2)", R"({"point":[-1,2]})"},
    {"rect(1, 2, 3, 4)", R"({"rect":[1,2,3,4]})"},
    {"[1, [], [:]]", R"([1,[],{"proplist":[]}])"},
    // Order, repeated properties and properties of any kind survive.
    {"[#b: 1, #a: 2, #b: 3, \"k\": 4, 5: 6]",
     R"({"proplist":[[{"symbol":"b"},1],[{"symbol":"a"},2],[{"symbol":"b"},3],["k",4],[5,6]]})"},
    {"media5(x\"0a0b\")", R"({"bytes":"0a0b","type":5})"},
    {"media20(x\"\")", R"({"bytes":"","type":20})"},
    {"pair11(1, 4294967295)", R"({"bytes":"00000001ffffffff","type":11})"},
    {"short12(-2)", R"({"bytes":"fffe","type":12})"},
    {"short16(3)", R"({"bytes":"0003","type":16})"},
    {"short17(-32768)", R"({"bytes":"8000","type":17})"},
    {"quad18(x\"01020304\")", R"({"bytes":"01020304","type":18})"},
    {"double19(1.5)", R"({"bytes":"3ff8000000000000","type":19})"},
};

class JsonRoundTripTest : public JsonTest, public testing::WithParamInterface<JsonCase> {};

TEST_P(JsonRoundTripTest, PrintsTheKindAndSavesTheSameBytes) {
  const std::string first = folder_.file("first.sbx");
  const std::string second = folder_.file("second.sbx");
  ASSERT_EQ(runStashbox({"save", first, "--", GetParam().text}).status, 0) << GetParam().text;
  const CommandRun json = runStashbox({"load", first, "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, std::string(GetParam().json) + "\n");

  const CommandRun save = runStashbox({"save", second, "-", "--json"}, json.out);
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(second)), readBytes(cli_test::PathFromUtf8(first)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JsonRoundTripTest, testing::ValuesIn(kJsonCases));

TEST_F(JsonTest, EveryByteOfAStringAndEveryBitOfANaNSurvive) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  // ["<bytes 1 to 255 in Mac Roman>", a negative signalling NaN with a
  // payload of its own].
  std::string record = std::string("\x00\x00\x00\x07\x00\x02", 6) +
                       std::string("\x00\x00\x00\x03", 4) + std::string("\x00\x00\x01\x00", 4) +
                       all + std::string(1, '\0') +
                       std::string("\x00\x00\x00\x06\xFF\xF4\x00\x00\x00\x00\x00\x2A", 12);
  std::string header("\x00\x01\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00", 12);
  const uint32_t end = static_cast<uint32_t>(12 + record.size());
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>(end >> (24 - 8 * i));
  const std::string original = header + record;
  const std::string first = folder_.file("first.sbx");
  cli_test::writeBytes(cli_test::PathFromUtf8(first), original);

  const CommandRun json = runStashbox({"load", first, "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find(R"({"bits":"fff400000000002a","float":"nan"})"), std::string::npos)
      << json.out;
  const std::string second = folder_.file("second.sbx");
  ASSERT_EQ(runStashbox({"save", second, "-", "--json"}, json.out).status, 0);
  EXPECT_EQ(readBytes(cli_test::PathFromUtf8(second)), original);
}

TEST_F(JsonTest, PrettyJsonIsIndented) {
  const std::string file = folder_.file("f.sbx");
  ASSERT_EQ(runStashbox({"save", file, "[1, [2]]"}).status, 0);
  EXPECT_EQ(runStashbox({"load", file, "--json", "--pretty"}).out, "[\n  1,\n  [\n    2\n  ]\n]\n");
}

// JSON that makes no Lingo value is refused before anything is saved, with
// the place (a JSON pointer) and the cause.
struct BadJson {
  std::string json;
  const char* says;
};

const BadJson kBadJson[] = {
    {"[1, true]", "at /1: a JSON boolean has no Lingo kind"},
    {"2147483648", "at the top: the integer does not fit in 32 bits"},
    {R"({"point": [1]})", "at /point: needs an array of 2 integers"},
    {R"({"proplist": [[1]]})", "at /proplist/0: a pair is [property, value]"},
    {R"({"colour": 1})", "no Lingo kind is written {\"colour\": ...}"},
    {R"(["a\u0000b"])", "at /0: a string cannot hold \\u0000"},
    {R"("\u4e2d")", "at the top: "},
    {R"({"float": "nan", "bits": "0000000000000001"})",
     "at /bits: needs the 16 hex digits of a NaN"},
    {R"({"type": 12, "bytes": "01"})", "at /bytes: type 12 takes 2 bytes"},
    // Text that is not JSON, in the command's own words.
    {"[1,", "as JSON: at byte 4: the JSON text ends too early"},
    {"[1, tru]", "as JSON: at byte 8: this is not JSON"},
    // Numbers that no Lingo value holds, as value text refuses them.
    {"[1e400]", "as JSON: at /0: float out of range: 1e400"},
    {"[1, [2, -1e-400]]", "as JSON: at /1/1: float out of range: -1e-400"},
    {R"({"proplist": [[#a, 1]]})", "as JSON: at byte 16: this is not JSON"},
    {R"({"proplist": [["a", 2e999]]})", "as JSON: at /proplist/0/1: float out of range: 2e999"},
    {"99999999999999999999",
     "at the top: the integer 99999999999999999999 does not fit in 32 bits"},
    // One level past the most that a file takes still goes to the module
    // (which names the limit); deeper is refused before anything is built.
    {std::string(1002, '[') + std::string(1002, ']'),
     "at the top: lists nested more than 1,001 levels deep; a file takes lists nested at most "
     "1,000 levels deep"},
    {std::string(100000, '[') + std::string(100000, ']'), "lists nested more than 1,001 levels"},
};

class BadJsonTest : public JsonTest, public testing::WithParamInterface<BadJson> {};

TEST_P(BadJsonTest, IsRefusedWithThePlaceAndTheCause) {
  const std::string file = folder_.file("f.sbx");
  const CommandRun run = runStashbox({"save", file, GetParam().json, "--json"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("json.exception"), std::string::npos) << run.err;  // the library's words
  EXPECT_FALSE(std::filesystem::exists(cli_test::PathFromUtf8(file)));
}

INSTANTIATE_TEST_SUITE_P(Texts, BadJsonTest, testing::ValuesIn(kBadJson));

// The most a file takes, and one level past it: the module answers.
TEST_F(JsonTest, NestingOneLevelPastTheFilesLimitReachesTheModule) {
  const std::string file = folder_.file("f.sbx");
  const std::string deepest = std::string(1000, '[') + std::string(1000, ']');
  ASSERT_EQ(runStashbox({"save", file, "-", "--json"}, deepest).status, 0);
  EXPECT_EQ(runStashbox({"load", file, "--json"}).out, deepest + "\n");
  const CommandRun past =
      runStashbox({"save", file, "-", "--json"}, std::string(1001, '[') + std::string(1001, ']'));
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.err, "stashbox: " + file +
                          ": error 5002: could not convert from Lingo value (lists nested 1001 or "
                          "more levels deep, at most 1,000)\n");
}

// Pretty JSON of property lists and of the objects inside lists is
// indented as a whole document would be.
TEST_F(JsonTest, PrettyJsonOfPropertyListsIsIndentedLikeADocument) {
  const std::string file = folder_.file("f.sbx");
  ASSERT_EQ(runStashbox({"save", file, "[#a: [1, point(1, 2)], #b: [:], #c: []]"}).status, 0);
  EXPECT_EQ(runStashbox({"load", file, "--json", "--pretty"}).out,
            "{\n"
            "  \"proplist\": [\n"
            "    [\n"
            "      {\n"
            "        \"symbol\": \"a\"\n"
            "      },\n"
            "      [\n"
            "        1,\n"
            "        {\n"
            "          \"point\": [\n"
            "            1,\n"
            "            2\n"
            "          ]\n"
            "        }\n"
            "      ]\n"
            "    ],\n"
            "    [\n"
            "      {\n"
            "        \"symbol\": \"b\"\n"
            "      },\n"
            "      {\n"
            "        \"proplist\": []\n"
            "      }\n"
            "    ],\n"
            "    [\n"
            "      {\n"
            "        \"symbol\": \"c\"\n"
            "      },\n"
            "      []\n"
            "    ]\n"
            "  ]\n"
            "}\n");
}

// The plain view for jq: objects keyed by name, where the keys allow it.
struct PlainCase {
  const char* value;
  const char* json;
};

const PlainCase kPlainCases[] = {
    {"[#window: [#width: 640, #scale: 2.0], \"name\": \"Ada\"]",
     R"({"window":{"width":640,"scale":2.0},"name":"Ada"})"},
    {"[#tags: [#a, \"b\"], #p: point(1, 2), #r: rect(1, 2, 3, 4)]",
     R"({"tags":["a","b"],"p":[1,2],"r":[1,2,3,4]})"},
    {"[inf, -inf, nan, VOID, media5(x\"01\")]", "[null,null,null,null,null]"},
    {"[7: 1, #a: 2]", R"([[7,1],["a",2]])"},     // a key of another kind
    {"[#x: 1, #x: 2]", R"([["x",1],["x",2]])"},  // a repeated key
    {"[:]", "{}"},
};

TEST(PlainJsonTest, GivesObjectsKeyedByName) {
  TempDir folder;
  const std::string file = folder.file("p.sbx");
  for (const PlainCase& c : kPlainCases) {
    ASSERT_EQ(runStashbox({"save", file, c.value}).status, 0) << c.value;
    const CommandRun run = runStashbox({"load", file, "--plain-json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.json) + "\n") << c.value;
  }
  ASSERT_EQ(runStashbox({"save", file, "[#w: [#h: 1]]"}).status, 0);
  EXPECT_EQ(runStashbox({"get", file, "w", "--plain-json"}).out, "{\"h\":1}\n");
}

// Ordinary JSON in: each subcommand that takes a VALUE reads it with
// --plain-json, and only then.
struct PlainInCase {
  std::vector<std::string> args;  // after the file, which holds [#a: [1]] first
  std::string input;
  int status;
  const char* value;  // load's value text afterwards
  const char* err;    // the start of standard error, or ""
};

TEST(PlainJsonTest, SaveSetAndInsertReadOrdinaryJson) {
  const PlainInCase kCases[] = {
      {{"save", "-", "--plain-json"},
       R"({"level": 4, "name": "Ada", "on": true})",
       0,
       "[#level: 4, #name: \"Ada\", #on: 1]",
       ""},
      {{"save", R"({"two words": [null, 2.5]})", "--plain-json"},
       "",
       0,
       "[\"two words\": [VOID, 2.5]]",
       ""},
      {{"set", "a", R"({"b": [1]})", "--plain-json"}, "", 0, "[#a: [#b: [1]]]", ""},
      {{"insert", "a.1", "-", "--plain-json"}, "[1e2]", 0, "[#a: [[100.0], 1]]", ""},
      // The tagged form points to the reader of ordinary JSON.
      {{"save", "-", "--json"},
       R"({"level": 4})",
       2,
       "[#a: [1]]",
       "stashbox: cannot read VALUE (standard input) as JSON: at the top: no Lingo kind is "
       "written {\"level\": ...} (--plain-json reads ordinary JSON)"},
      {{"save", "[true]", "--json"},
       "",
       2,
       "[#a: [1]]",
       "stashbox: cannot read VALUE as JSON: at /0: a JSON boolean has no Lingo kind (--plain-json "
       "reads ordinary JSON)"},
      {{"set", "a", R"(["\u0000"])", "--plain-json"},
       "",
       2,
       "[#a: [1]]",
       "stashbox: cannot read VALUE as JSON: at /0: a string cannot hold \\u0000"},
      {{"save", "1", "--json", "--plain-json"},
       "",
       2,
       "[#a: [1]]",
       "stashbox: --json and --plain-json cannot go together"},
      {{"insert", "a.1", "1", "--plain-json", "--json"},
       "",
       2,
       "[#a: [1]]",
       "stashbox: --json and --plain-json cannot go together"},
  };
  TempDir folder;
  const std::string file = folder.file("p.sbx");
  for (const PlainInCase& c : kCases) {
    ASSERT_EQ(runStashbox({"save", file, "[#a: [1]]"}).status, 0);
    std::vector<std::string> args = {c.args[0], file};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const CommandRun run = runStashbox(args, c.input);
    EXPECT_EQ(run.status, c.status) << c.args[1] << ": " << run.err;
    EXPECT_EQ(run.err.substr(0, std::string(c.err).size()), c.err) << run.err;
    EXPECT_EQ(runStashbox({"load", file}).out, std::string(c.value) + "\n") << c.args[1];
  }
}

// Plain JSON saved and loaded again is the same text: a fixed point, for a
// file of many records of every kind the plain form keeps or drops.
TEST(PlainJsonTest, PlainJsonSavedAndLoadedAgainIsTheSameText) {
  std::string records = "[";
  for (int i = 0; i < 1000; ++i) {
    if (i > 0) records += ", ";
    records += "[#id: " + std::to_string(i) + ", #name: \"r\xC3\xA9" + std::to_string(i) +
               "\", #score: " + std::to_string(i) +
               ".5, #whole: 2.0, #tags: [#a, \"b\"], #at: point(1, 2), #gone: inf, "
               "\"Level\": 1, #level: 2, [3]: VOID, #empty: [:]]";
  }
  records += "]";
  TempDir folder;
  const std::string file = folder.file("r.sbx"), copy = folder.file("c.sbx");
  ASSERT_EQ(runStashbox({"save", file, "-"}, records).status, 0);
  const CommandRun first = runStashbox({"load", file, "--plain-json"});
  ASSERT_EQ(first.status, 0) << first.err;
  const CommandRun saved = runStashbox({"save", copy, "-", "--plain-json"}, first.out);
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(runStashbox({"load", copy, "--plain-json"}).out, first.out);
}

}  // namespace
