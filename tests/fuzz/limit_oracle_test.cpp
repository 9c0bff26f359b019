// The oracle against the limits as the file's document states them, each
// at the limit and one past it, without the module.
#include "fuzz/limit_oracle.h"

#include <gtest/gtest.h>

#include <string>

#include "hostsim/held_value.h"
#include "tests/support/host_fixture.h"

namespace {

// Joins `n` copies of `piece`. The separator goes in front of each copy but the first, so there is
// none at the end, and `n` = 0 gives an empty string.
std::string Repeat(const std::string& piece, uint32_t n, const std::string& between = ", ") {
  std::string text;
  for (uint32_t i = 0; i < n; ++i) text += (i ? between : "") + piece;
  return text;
}

// Only the opening text varies; the closing is one "]" per level, so `open` must open exactly one
// list. Nested(2) gives "[[1]]" and Nested(2, "[#k: ") gives "[#k: [#k: 1]]".
std::string Nested(uint32_t levels, const std::string& open = "[") {
  return Repeat(open, levels, "") + "1" + std::string(levels, ']');
}

// `n` distinct symbols #s0, #s1, ... in lists of at most 60,000.
std::string Symbols(uint32_t n, const std::string& more = "") {
  std::string text = "[[";
  for (uint32_t i = 0; i < n; ++i) {
    // At i = 60000 the inner list is closed and a new one opened, so 65536 symbols become lists of
    // 60000 and 5536. In one list they would also exceed the 65535 entries allowed, and the symbol
    // count would not be tested alone.
    if (i > 0) text += i % 60000 == 0 ? "], [" : ", ";
    text += "#s" + std::to_string(i);
  }
  // `more` lands in the outer list behind the last inner one, so it has to bring its own leading
  // comma.
  return text + "]" + more + "]";
}

// `name` becomes part of the test's name, so it may hold only letters, digits and underscores.
// `broken` tells whether the oracle must find a broken limit in `text`.
struct Case {
  const char* name;
  std::string text;
  bool broken;
};

class LimitOracleTest : public HostTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LimitOracleTest, FindsWhatTheDocumentSays) {
  const hostsim::HeldValue value(host, host.parse(GetParam().text));
  const std::optional<std::string> broken = fuzz::BrokenLimit(host, value.get());
  // Only whether some limit is broken is compared, not which one. The oracle's own words appear
  // just in the message of a failing case.
  EXPECT_EQ(broken.has_value(), GetParam().broken) << broken.value_or("nothing broken");
}

// The pairs fix the limits at 65535 entries or properties, 1000 levels, 62 characters in a name
// and 65536 distinct symbols. Repeated symbols count once: 65535 symbols, #unknown and an opaque
// value make 65536, which still fits.
INSTANTIATE_TEST_SUITE_P(
    Limits, LimitOracleTest,
    ::testing::Values(
        Case{"empty", "[]", false},
        Case{"every_kind",
             "[VOID, 1, 2.5, \"s\", #a, [:], point(1, 2), rect(1, 2, 3, 4), media5(x\"01\"), "
             "media20(x\"\"), pair11(1, 2), short12(1), short16(2), short17(3), "
             "quad18(x\"01020304\"), double19(1.5), opaque(4)]",
             false},
        Case{"entries_at", "[" + Repeat("0", 65535) + "]", false},
        Case{"entries_past", "[" + Repeat("0", 65536) + "]", true},
        Case{"properties_at", "[" + Repeat("1: 0", 65535) + "]", false},
        Case{"properties_past", "[" + Repeat("1: 0", 65536) + "]", true},
        Case{"nesting_at", Nested(1000), false}, Case{"nesting_past", Nested(1001), true},
        Case{"nesting_through_properties_past", Nested(1001, "[#k: "), true},
        Case{"nesting_in_a_property_past", "[" + Nested(1000) + ": 1]", true},
        Case{"name_at", "#" + std::string(62, 'n'), false},
        Case{"name_past", "#" + std::string(63, 'n'), true},
        Case{"accented_name_past", "symbol(\"" + Repeat("\xC3\xA9", 63, "") + "\")", true},
        Case{"name_past_as_property", "[#" + std::string(63, 'n') + ": 1]", true},
        Case{"symbols_at", Symbols(65536), false}, Case{"symbols_past", Symbols(65537), true},
        // Lingo's symbols ignore the case of ASCII letters.
        Case{"symbols_at_with_capitals", Symbols(65536, ", [#S0, #S1, #S65535]"), false},
        // An opaque value is stored as #unknown, which then counts.
        Case{"symbols_one_short_and_opaque", Symbols(65535, ", opaque(13)"), false},
        Case{"symbols_at_and_opaque", Symbols(65536, ", opaque(13)"), true},
        Case{"symbols_at_with_unknown_and_opaque", Symbols(65535, ", #unknown, opaque(99)"),
             false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
