// Ordinary JSON read into values: the mapping of each JSON kind, what maps
// to no value (named by its JSON pointer), and the plain JSON of a value
// read back and printed again giving the same text.
#include "client/forms/plain_json.h"

#include <string>

#include "host_fixture.h"

namespace {

using PlainJsonTest = HostTest;

struct Mapping {
  std::string json;
  std::string text;  // the value made, as value text
};

const Mapping kMappings[] = {
    {"null", "VOID"},
    {"true", "1"},
    {"false", "0"},
    {"42", "42"},
    {"-2147483648", "-2147483648"},
    // Past 32 bits an integer is the nearest float.
    {"2147483648", "2147483648.0"},
    {"-2147483649", "-2147483649.0"},
    {"18446744073709551615", "18446744073709551616.0"},
    {"123456789012345678901234567890", "1.2345678901234568e+29"},
    // A point or an exponent makes a float, as in the tagged form.
    {"2.0", "2.0"},
    {"1e2", "100.0"},
    {"1E-2", "0.01"},
    {"-0.0", "-0.0"},
    {"\"caf\\u00e9 \xE2\x82\xAC\"", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
    {"[1, [], {}]", "[1, [], [:]]"},
    // Members in their order; a name that value text writes #name is a
    // symbol, any other a string.
    {R"({"b": 1, "a": [2], "_x9": 3})", "[#b: 1, #a: [2], #_x9: 3]"},
    {R"({"two words": 1, "9lives": 2, "": 3, "caf\u00e9": 4})",
     "[\"two words\": 1, \"9lives\": 2, \"\": 3, \"caf\xC3\xA9\": 4]"},
    // 62 characters is the longest name a file stores.
    {"{\"" + std::string(62, 'n') + "\": 1}", "[#" + std::string(62, 'n') + ": 1]"},
    {"{\"" + std::string(63, 'n') + "\": 1}", "[\"" + std::string(63, 'n') + "\": 1]"},
    // Symbols compare without regard to ASCII case: one property twice.
    {R"({"Level": 1, "level": 2})", "[#Level: 1, #Level: 2]"},
    {R"({"a": 1, "a": 2})", "[#a: 1, #a: 2]"},
    // The tagged form's objects are ordinary objects here.
    {R"({"symbol": "a"})", "[#symbol: \"a\"]"},
};

TEST_F(PlainJsonTest, EachJsonKindMakesItsValue) {
  for (const Mapping& mapping : kMappings) {
    HostValue value = kVoidValue;
    std::string problem;
    ASSERT_TRUE(client::PlainJsonToValue(host, mapping.json, &value, &problem))
        << mapping.json << ": " << problem;
    EXPECT_EQ(host.print(value), mapping.text) << mapping.json;
    host.release(value);
  }
}

struct Refusal {
  const char* json;
  const char* problem;
};

const Refusal kRefusals[] = {
    {R"([1, {"k": [0, "\u0000"]}])", "at /1/k/1: a string cannot hold \\u0000"},
    {R"({"a~b/c": "\u4e00"})", "at /a~0b~1c: "},
    {R"({"\u4e00": 1})", "at /\xE4\xB8\x80: "},
    {"[1e400]", "at /0: float out of range: 1e400"},
    {"[1e-400]", "at /0: float out of range: 1e-400"},
    {"[1, 2", "at byte 6: the JSON text ends too early"},
    {"[1,]", "at byte 4: this is not JSON"},
};

TEST_F(PlainJsonTest, WhatMapsToNoValueIsNamedByItsPointer) {
  for (const Refusal& refusal : kRefusals) {
    HostValue value = kVoidValue;
    std::string problem;
    EXPECT_FALSE(client::PlainJsonToValue(host, refusal.json, &value, &problem)) << refusal.json;
    EXPECT_EQ(problem.substr(0, std::string(refusal.problem).size()), refusal.problem)
        << refusal.json << " gave " << problem;
  }
}

TEST_F(PlainJsonTest, ListsNestedPastTheFileLimitAreRefusedBeforeTheyAreBuilt) {
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  HostValue value = kVoidValue;
  client::JsonProblem problem;
  EXPECT_FALSE(client::PlainJsonToValue(host, deep, &value, &problem));
  EXPECT_EQ(problem.where, "the top");
  EXPECT_NE(problem.what.find("1,000 levels"), std::string::npos) << problem.what;
}

// Printed, read and printed again: the same text, for values whose plain
// JSON loses something (symbols, points, floats that are whole, inf) too.
TEST_F(PlainJsonTest, PlainJsonReadBackPrintsTheSameText) {
  const char* const kValues[] = {
      "[#level: 3, #name: \"a\", \"two words\": [1, 2.0, -0.0, 1e+300]]",
      "[#a: #b, #c: point(1, 2), #d: rect(1, 2, 3, 4), #e: inf, #f: nan, #g: VOID]",
      "[#a: 1, #a: 2]",
      "[1: 2, [3]: 4]",
      "[[:], [], \"\", [#x: [#y: [#z: 1]]]]",
      "media5(x\"0a\")",
      // A string and a symbol that read back as one property.
      "[\"level\": 1, #Level: 2]",
      "[\"Level\": 1, \"level\": 2]",
  };
  for (const char* text : kValues) {
    HostValue original = host.parse(text);
    const std::string once = client::PlainJsonText(host, original, false);
    host.release(original);
    HostValue read = kVoidValue;
    std::string problem;
    ASSERT_TRUE(client::PlainJsonToValue(host, once, &read, &problem)) << once << ": " << problem;
    EXPECT_EQ(client::PlainJsonText(host, read, false), once) << text;
    host.release(read);
  }
}

}  // namespace
