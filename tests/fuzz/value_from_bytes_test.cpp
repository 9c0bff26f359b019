// The generator writes only text that the host reads, for a value and for
// what loading it back gives, whatever the input.
#include "fuzz/value_from_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hostsim/values/held_value.h"
#include "tests/support/host_fixture.h"

namespace {

class ValueFromBytesTest : public HostTest {
 protected:
  // Parses both texts (a ParseError fails the test).
  void ExpectParses(const std::vector<uint8_t>& input) {
    const fuzz::GeneratedValue generated = fuzz::ValueFromBytes(input.data(), input.size());
    const hostsim::HeldValue value(host,
                                   host.parse(generated.text, valuetext::ZeroBytes::kRefused));
    const hostsim::HeldValue expected(
        host, host.parse(generated.expected, valuetext::ZeroBytes::kRefused));
    if (generated.text.find("opaque(") == std::string::npos) {
      EXPECT_EQ(generated.text, generated.expected);
    }
  }
};

TEST_F(ValueFromBytesTest, EveryFirstByteWithRandomRest) {
  std::mt19937 rng(7);
  for (int first = 0; first < 256; ++first) {
    std::vector<uint8_t> input = {static_cast<uint8_t>(first)};
    for (int i = 0; i < 200; ++i) input.push_back(static_cast<uint8_t>(rng()));
    SCOPED_TRACE(first);
    ExpectParses(input);
  }
}

TEST_F(ValueFromBytesTest, RandomInputsOfManySizes) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint8_t> input(rng() % 400);
    for (uint8_t& b : input) b = static_cast<uint8_t>(rng());
    SCOPED_TRACE(trial);
    ExpectParses(input);
  }
}

TEST_F(ValueFromBytesTest, OpaqueValuesReadBackAsUnknown) {
  const std::vector<uint8_t> input = {7, 2, 22, 0, 22, 6};  // a list of two opaque values
  const fuzz::GeneratedValue generated = fuzz::ValueFromBytes(input.data(), input.size());
  EXPECT_EQ(generated.text, "[opaque(4), opaque(4294967295)]");
  EXPECT_EQ(generated.expected, "[#unknown, #unknown]");
}

}  // namespace
