// The session of every front end: the module set up as a host does, Lingo calls by
// method name, and what close() finds left behind.
#include "client/session/session.h"

#include <gtest/gtest.h>

#include <string>

#include "client/session/lingo_values.h"
#include "client/session/module_calls.h"
#include "hostsim/loader/module_loader.h"

namespace {

// What went wrong, as the session says it; empty on success.
std::string Problem(const client::Outcome& outcome) { return outcome.ok() ? "" : outcome.fault; }

class SessionTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Problem(session_.open(loader::ModuleBesideExecutable())), ""); }

  // stashBoxGetError(code) through the session.
  std::string message(int32_t code) {
    hostsim::Host& host = session_.host();
    client::HeldArguments args(host);
    HostValue number = kVoidValue;
    host.values()->MakeIntegerValue(code, &number);
    args.add(number);
    hostsim::LingoResult result(host);
    EXPECT_EQ(Problem(session_.call("stashBoxGetError", args.span(), &result)), "");
    return client::StringResult(host, result.value.get()).value_or("(no string)");
  }

  client::Session session_;  // the strict host, which checks the module's conduct
};

TEST_F(SessionTest, CallsMethodsByTheirNameInTheMethodTable) {
  EXPECT_EQ(message(5003), "could not convert to Lingo value");
  EXPECT_EQ(message(9002), "file not found");
  EXPECT_EQ(Problem(session_.close()), "");
}

TEST_F(SessionTest, RefusesAMethodTheModuleDoesNotOffer) {
  hostsim::LingoResult result(session_.host());
  EXPECT_EQ(Problem(session_.call("frobnicate", {}, &result)),
            "the module's method table has no method frobnicate");
  EXPECT_EQ(Problem(session_.close()), "");
}

TEST_F(SessionTest, CloseReportsValuesNotGivenBack) {
  HostValue kept = session_.host().parse("[\"kept\"]");
  const std::string problems = Problem(session_.close());
  EXPECT_NE(problems.find("host resources were not given back"), std::string::npos) << problems;
  session_.host().release(kept);
}

TEST_F(SessionTest, NoCallsAfterClose) {
  ASSERT_EQ(Problem(session_.close()), "");
  hostsim::LingoResult result(session_.host());
  EXPECT_EQ(Problem(session_.call("stashBoxGetError", {}, &result)), "the module is not set up");
  EXPECT_EQ(Problem(session_.close()), "");  // closing twice is harmless
}

TEST(SessionOpen, TheCommandRunsOnTheLeanHost) {
  // A real host's cost: no marker bytes, no moving handles, no call log.
  EXPECT_EQ(client::ModuleCalls("unused").host().mode(), hostsim::HostMode::kLean);
}

TEST(SessionOpen, NamesAModuleFileThatCannotBeLoaded) {
  client::Session session;
  const std::string problem = Problem(session.open("no-such-module.file"));
  EXPECT_EQ(problem.rfind("cannot load module no-such-module.file: ", 0), 0u) << problem;
  EXPECT_EQ(Problem(session.close()), "");
}

}  // namespace
