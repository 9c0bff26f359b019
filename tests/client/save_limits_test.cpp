// The limit walker against the limits as the file's document states them,
// each at the limit and one past it, without the module, and the words in
// which every front end names the broken one.
#include "client/session/save_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "client/forms/limit_text.h"
#include "hostsim/values/held_value.h"
#include "tests/support/host_fixture.h"

namespace {

std::string Repeat(const std::string& piece, uint32_t n, const std::string& between = ", ") {
  std::string text;
  for (uint32_t i = 0; i < n; ++i) text += (i ? between : "") + piece;
  return text;
}

std::string Nested(uint32_t levels, const std::string& open = "[") {
  return Repeat(open, levels, "") + "1" + std::string(levels, ']');
}

// `n` distinct symbols #s0, #s1, ... in lists of at most 60,000.
std::string Symbols(uint32_t n, const std::string& more = "") {
  std::string text = "[[";
  for (uint32_t i = 0; i < n; ++i) {
    if (i > 0) text += i % 60000 == 0 ? "], [" : ", ";
    text += "#s" + std::to_string(i);
  }
  return text + "]" + more + "]";
}

struct Case {
  const char* name;
  std::string text;
  const char* broken;  // nullptr when the value keeps every limit
};

constexpr const char* kKept = nullptr;
constexpr const char* kTooManyEntries = "a list of 65536 entries, at most 65,535";
constexpr const char* kTooDeep = "lists nested 1001 or more levels deep, at most 1,000";
constexpr const char* kNameTooLong = "a symbol name of 63 characters, at most 62";
constexpr const char* kTooManySymbols = "the 65,537th symbol, at most 65,536";

class SaveLimitsTest : public HostTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SaveLimitsTest, FindsWhatTheDocumentSays) {
  const hostsim::HeldValue value(host, host.parse(GetParam().text));
  const std::optional<client::BrokenLimit> broken = client::BrokenSaveLimit(host, value.get());
  if (GetParam().broken == kKept) {
    EXPECT_FALSE(broken.has_value()) << client::LimitText(*broken);
  } else {
    EXPECT_EQ(broken ? client::LimitText(*broken) : "nothing broken", GetParam().broken);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SaveLimitsTest,
    ::testing::Values(
        Case{"empty", "[]", kKept},
        Case{"every_kind",
             "[VOID, 1, 2.5, \"s\", #a, [:], point(1, 2), rect(1, 2, 3, 4), media5(x\"01\"), "
             "media20(x\"\"), pair11(1, 2), short12(1), short16(2), short17(3), "
             "quad18(x\"01020304\"), double19(1.5), opaque(4)]",
             kKept},
        Case{"entries_at", "[" + Repeat("0", 65535) + "]", kKept},
        Case{"entries_past", "[" + Repeat("0", 65536) + "]", kTooManyEntries},
        Case{"properties_at", "[" + Repeat("1: 0", 65535) + "]", kKept},
        Case{"properties_past", "[" + Repeat("1: 0", 65536) + "]", kTooManyEntries},
        Case{"nesting_at", Nested(1000), kKept}, Case{"nesting_past", Nested(1001), kTooDeep},
        Case{"nesting_through_properties_past", Nested(1001, "[#k: "), kTooDeep},
        Case{"nesting_in_a_property_past", "[" + Nested(1000) + ": 1]", kTooDeep},
        Case{"name_at", "#" + std::string(62, 'n'), kKept},
        Case{"name_past", "#" + std::string(63, 'n'), kNameTooLong},
        Case{"accented_name_past", "symbol(\"" + Repeat("\xC3\xA9", 63, "") + "\")", kNameTooLong},
        Case{"name_past_as_property", "[#" + std::string(63, 'n') + ": 1]", kNameTooLong},
        Case{"symbols_at", Symbols(65536), kKept},
        Case{"symbols_past", Symbols(65537), kTooManySymbols},
        // Lingo's symbols ignore the case of ASCII letters.
        Case{"symbols_at_with_capitals", Symbols(65536, ", [#S0, #S1, #S65535]"), kKept},
        // An opaque value is stored as #unknown, which then counts.
        Case{"symbols_one_short_and_opaque", Symbols(65535, ", opaque(13)"), kKept},
        Case{"symbols_at_and_opaque", Symbols(65536, ", opaque(13)"), kTooManySymbols},
        // The limit named is the first the writer meets, in the value's order.
        Case{"name_before_entries", "[#" + std::string(63, 'n') + ", [" + Repeat("0", 65536) + "]]",
             kNameTooLong},
        Case{"entries_before_name", "[[" + Repeat("0", 65536) + "], #" + std::string(63, 'n') + "]",
             kTooManyEntries},
        Case{"symbols_at_with_unknown_and_opaque", Symbols(65535, ", #unknown, opaque(99)"),
             kKept}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
