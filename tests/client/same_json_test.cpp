// Two values on two hosts are the same JSON form exactly when their JSON
// texts are equal; the hash follows the text.
#include "client/forms/same_json.h"

#include <string>

#include "client/forms/json_value.h"
#include "host_fixture.h"

namespace {

using SameJsonTest = HostTest;

struct Pair {
  const char* first;
  const char* second;
};

// Equal, and unequal in each way the JSON text tells apart.
const Pair kPairs[] = {
    {"VOID", "VOID"},
    {"1", "1"},
    {"1", "1.0"},
    {"0.0", "-0.0"},
    {"nan", "nan(0x7ff8000000000001)"},
    {"\"a\"", "#a"},
    {"#Abc", "#abc"},  // a symbol's spelling is part of its form
    {"\"caf\xC3\xA9\"", "\"caf\xC3\xA9\""},
    {"\"ab\"", "\"abc\""},
    {"point(1, 2)", "point(1, 2)"},
    {"point(1, 2)", "rect(1, 2, 3, 4)"},
    {"[]", "[:]"},
    {"[1, [2, [3]]]", "[1, [2, [3]]]"},
    {"[1, [2, [3]]]", "[1, [2, [4]]]"},
    {"[1, 2]", "[1, 2, 3]"},
    {"[#a: [1], #b: 2]", "[#a: [1], #b: 2]"},
    {"[#a: [1], #b: 2]", "[#b: 2, #a: [1]]"},
    {"[[1]: 2]", "[[1]: 2]"},
    {"[[1]: 2]", "[[2]: 2]"},
    {"media5(x\"0a\")", "media5(x\"0b\")"},
};

TEST_F(SameJsonTest, AgreesWithTheJsonText) {
  hostsim::Host other;
  for (const Pair& pair : kPairs) {
    HostValue x = host.parse(pair.first);
    HostValue y = other.parse(pair.second);
    const bool sameText = client::JsonText(host, x) == client::JsonText(other, y);
    EXPECT_EQ(client::SameJsonForm(host, x, other, y), sameText)
        << pair.first << " " << pair.second;
    if (sameText) {
      EXPECT_EQ(client::JsonFormHash(host, x), client::JsonFormHash(other, y)) << pair.first;
    }
    host.release(x);
    other.release(y);
  }
}

}  // namespace
