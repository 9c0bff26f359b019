// The host's memory limit: the rule the lean host takes it by, the sizes
// the environment may give, and what the host says of a refusal.
#include "hostsim/memory_limit.h"

#include <gtest/gtest.h>

#include "tests/support/host_fixture.h"

namespace {

using hostsim::MemoryLimitFor;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

// Each row is worked out from plain arguments, so the outcome doesn't depend on the machine
// running the test. With 16 GiB and 32-bit addresses, half the memory is 8 GiB, so the 1 GiB
// address space bound wins; with 1 GiB, half is 512 MiB and wins instead. A readable variable
// replaces the rule in both directions: 6G holds even on a 4 GiB machine.
TEST(MemoryLimitRule, TheSmallestBoundHolds) {
  struct Case {
    const char* what;
    // 0 means unknown; half of it then takes no part, or the limit would be 0.
    uint64_t physical;
    // nullptr stands for an unset variable, and an empty one gives the same result.
    const char* variable;
    bool addresses64;
    uint64_t bytes;
    const char* source;
  };
  const Case cases[] = {
      {"a small machine", 4 * kGiB, nullptr, true, 2 * kGiB, "half the machine's memory"},
      {"a large machine", 64 * kGiB, nullptr, true, hostsim::kFormatMemoryBound,
       "the file format's bound"},
      {"memory unknown", 0, nullptr, true, hostsim::kFormatMemoryBound, "the file format's bound"},
      {"32 bits on a large machine", 16 * kGiB, nullptr, false, kGiB, "the 32-bit address space"},
      {"32 bits on a small machine", kGiB, nullptr, false, 512 * kMiB, "half the machine's memory"},
      {"the environment's, above the rule", 4 * kGiB, "6G", true, 6 * kGiB,
       "STASHBOX_MEMORY_LIMIT"},
      {"the environment's, below it", 64 * kGiB, "300M", true, 300 * kMiB, "STASHBOX_MEMORY_LIMIT"},
      {"an empty variable", 4 * kGiB, "", true, 2 * kGiB, "half the machine's memory"},
      {"an unreadable variable", 4 * kGiB, "lots", true, 2 * kGiB, "half the machine's memory"},
  };
  for (const Case& c : cases) {
    const hostsim::MemoryLimit limit = MemoryLimitFor(c.physical, c.variable, c.addresses64);
    EXPECT_EQ(limit.bytes, c.bytes) << c.what;
    EXPECT_EQ(limit.source, c.source) << c.what;
    // The variable's text is kept only when it was set but could not be read, so that a later
    // explanation can quote it; an empty one leaves this empty.
    EXPECT_EQ(limit.unreadable, std::string_view(c.what) == "an unreadable variable" ? "lots" : "")
        << c.what;
  }
}

TEST(MemoryLimitRule, SizesTheEnvironmentMayGive) {
  struct Case {
    const char* text;
    std::optional<uint64_t> bytes;
  };
  // The last row is 2^34 times 2^30, exactly 2^64: the digits fit in 64 bits but the product would
  // wrap to 0. The row of twenty nines is already too large before any suffix.
  const Case cases[] = {
      {"1000", 1000},
      {"300M", 300 * kMiB},
      {"300m", 300 * kMiB},
      {"2G", 2 * kGiB},
      {"64k", 64 * 1024},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"M", std::nullopt},
      {"-5", std::nullopt},
      {"1.5G", std::nullopt},
      {"12T", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"17179869184G", std::nullopt},  // beyond 64 bits
  };
  for (const Case& c : cases) EXPECT_EQ(hostsim::ParseMemorySize(c.text), c.bytes) << c.text;
}

using MemoryRefusalTest = HostTest;

// The host keeps its last refusal, over the limit or by the system, for
// the explanation that follows the module's 9000.
TEST_F(MemoryRefusalTest, TheLastRefusalIsKeptAndExplained) {
  HostMemoryInterface& memory = *host.memory();
  EXPECT_EQ(host.memoryLimit(), hostsim::kStrictMemoryLimit);
  EXPECT_FALSE(host.lastMemoryRefusal());
  EXPECT_EQ(host.memoryRefusalText(), "");

  HostHandle held = memory.NewHandle(1024);
  // 300,000,000 is over the strict limit of 268,435,456 by itself, whatever is in use.
  EXPECT_EQ(memory.NewHandle(300000000), nullptr);
  ASSERT_TRUE(host.lastMemoryRefusal());
  EXPECT_EQ(host.lastMemoryRefusal()->asked, 300000000u);
  EXPECT_EQ(host.lastMemoryRefusal()->inUse, 1024u);
  EXPECT_TRUE(host.lastMemoryRefusal()->overLimit);
  EXPECT_EQ(host.memoryRefusalText(),
            "the host could not give a handle of 300,000,000 bytes: with 1,024 in use it would "
            "pass its memory limit of 268,435,456 bytes (256 MiB, the strict host's); "
            "STASHBOX_MEMORY_LIMIT changes it");

  // The new limit still covers the 1,024 bytes held, so only the growth below passes it.
  host.setMemoryLimit(2000);
  // The handle's own 1,024 bytes are not counted as in use, since the new size replaces them: 0 +
  // 3,000 is over 2,000. The refused handle stays valid and is freed at the end.
  EXPECT_EQ(memory.ResizeHandle(held, 3000), 0);
  EXPECT_EQ(host.memoryRefusalText(),
            "the host could not grow a handle to 3,000 bytes: with 0 in use it would pass its "
            "memory limit of 2,000 bytes; STASHBOX_MEMORY_LIMIT changes it");
  host.forgetMemoryRefusal();
  EXPECT_FALSE(host.lastMemoryRefusal());
  memory.FreeHandle(held);
}

TEST(MemoryRefusalText, TheSystemsRefusalAndAnUnreadableVariable) {
  // 3 GiB and 5,000 bytes fit under 8 GiB, so the text must blame the system and not the limit.
  const hostsim::MemoryRefusal refusal{3 * kGiB, 5000, 8 * kGiB, false, false};
  const hostsim::MemoryLimit limit{8 * kGiB, "half the machine's memory", "lots"};
  EXPECT_EQ(hostsim::ExplainRefusal(refusal, limit),
            "the host could not give a handle of 3,221,225,472 bytes: the system had no memory "
            "for it (5,000 bytes in use, the limit 8,589,934,592 bytes (8 GiB, half the "
            "machine's memory)); STASHBOX_MEMORY_LIMIT=lots is no size (bytes, or a number with "
            "K, M or G) and was not used");
}

}  // namespace
