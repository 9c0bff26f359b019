// The fixture of every test that talks to the reference host: the host,
// and at tear-down the check that everything is back where the test began
// (no reference, value, handle, lock, stream or allocation left over, and
// nothing released twice or otherwise misused).
#pragma once

#include <gtest/gtest.h>

#include "hostsim/host.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { host.ledger().markBaseline(); }
  void TearDown() override { EXPECT_EQ(host.ledger().report(), ""); }

  hostsim::Host host;
};
