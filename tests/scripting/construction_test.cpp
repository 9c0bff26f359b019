// The scripting instance's construction and destruction: the eight
// service lookups, the four symbols, and giving back exactly what was
// obtained.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "context/services.h"
#include "host/exports.h"
#include "host/ids.h"
#include "host_fixture.h"

namespace {

// The services in the order they are looked up, by interface id name and
// by the reference host's object name.
struct Service {
  const char* idName;
  const char* object;
};
// The order matters: the entry at index i is the lookup numbered i + 1, which LookupFailureTest
// relies on when it makes one lookup fail and names its cases.
const Service kLookupOrder[] = {
    {"HostUtilsInterface", "utils"},        {"HostMiscValueInterface", "misc"},
    {"HostMediaValueInterface", "media"},   {"HostValueInterface", "value"},
    {"HostListInterface", "list"},          {"HostMemoryInterface", "memory"},
    {"HostDoubleValueInterface", "double"}, {"HostLongValueInterface", "long"},
};
// The order in which destruction gives them back.
const std::vector<std::string> kReleaseOrder = {"utils",  "misc",  "value",  "list",
                                                "memory", "media", "double", "long"};

std::vector<std::string> Lookups(const hostsim::CallLog& log) {
  return log.matching("callback.QueryInterface");
}

// Builds the log lines of the first count lookups; count may not exceed the eight entries of
// kLookupOrder. For 2 the result ends with the line for HostMiscValueInterface.
std::vector<std::string> ExpectedLookups(size_t count) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) {
    lines.push_back(std::string("callback.QueryInterface(") + kLookupOrder[i].idName + ")");
  }
  return lines;
}

// The services released, in order (the owner's releases left out).
std::vector<std::string> ReleasedServices(const hostsim::CallLog& log) {
  std::vector<std::string> released;
  for (const std::string& name : log.names()) {
    // Splits at the first dot: value.Release counts as value, while xtra.Release is dropped
    // because the owner is not one of the services. A name without a dot would make substr throw.
    const size_t dot = name.find('.');
    if (name.substr(dot) == ".Release" && name.substr(0, dot) != "xtra") {
      released.push_back(name.substr(0, dot));
    }
  }
  return released;
}

// kReleaseOrder restricted to the given objects.
std::vector<std::string> InReleaseOrder(const std::vector<std::string>& obtained) {
  std::vector<std::string> ordered;
  // The outer loop runs over kReleaseOrder, so the result follows that order and not the one in
  // obtained: utils, misc, media, value comes back as utils, misc, value, media.
  for (const std::string& name : kReleaseOrder) {
    for (const std::string& o : obtained) {
      if (o == name) ordered.push_back(name);
    }
  }
  return ordered;
}

class ConstructionTest : public HostTest {
 protected:
  // On success the caller owns the reference stored in object and must release it, or the
  // fixture's tear-down report is not empty.
  HostStatus create(HostUnknown** object) {
    return DllGetInterface(host.xtra(), &kXtraClassId, &kScriptingInterfaceId, object);
  }
};

TEST_F(ConstructionTest, LooksUpEightServicesThenInternsFourSymbolsInOrder) {
  HostUnknown* object = nullptr;
  ASSERT_EQ(create(&object), kStatusOk);
  EXPECT_EQ(Lookups(host.log()), ExpectedLookups(8));
  EXPECT_EQ(host.log().matching("value.InternSymbol"), (std::vector<std::string>{
                                                           "value.InternSymbol(\"unknown\")",
                                                           "value.InternSymbol(\"type\")",
                                                           "value.InternSymbol(\"creator\")",
                                                           "value.InternSymbol(\"prefsFolder\")",
                                                       }));
  // Lookups all come before the first intern.
  const std::vector<std::string> names = host.log().names();
  size_t lastLookup = 0;
  // The value names.size() stands for no intern seen yet, so only the first match sets it, while
  // lastLookup is overwritten by each later match.
  size_t firstIntern = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "callback.QueryInterface") lastLookup = i;
    if (names[i] == "value.InternSymbol" && firstIntern == names.size()) firstIntern = i;
  }
  EXPECT_LT(lastLookup, firstIntern);

  // Drops the records of construction so that the releases compared below come from destruction
  // only.
  host.log().clear();
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(ReleasedServices(host.log()), kReleaseOrder);
}

// What the lookups leave in the services context that every operation
// works through.
TEST_F(ConstructionTest, ServicesHoldTheHostsServicesAndSymbols) {
  Services services;
  ASSERT_EQ(ObtainServices(host.callback(), &services), kStatusOk);
  const Services* si = &services;
  EXPECT_EQ(si->callback, host.callback());
  const std::pair<HostSymbol, const char*> symbols[] = {{si->symUnknown, "unknown"},
                                                        {si->symType, "type"},
                                                        {si->symCreator, "creator"},
                                                        {si->symPrefsFolder, "prefsFolder"}};
  for (const auto& [symbol, text] : symbols) {
    // Interning the same text again must give the same symbol, so each stored one can be checked
    // without knowing its number.
    HostSymbol expected = 0;
    ASSERT_EQ(host.values()->InternSymbol(text, &expected), kStatusOk);
    EXPECT_EQ(symbol, expected) << text;
  }
  EXPECT_EQ(si->value, host.values());
  EXPECT_EQ(si->list, host.lists());
  EXPECT_EQ(si->memory, host.memory());
  EXPECT_EQ(si->miscValue, host.miscValues());
  EXPECT_EQ(si->mediaValue, host.mediaValues());
  EXPECT_EQ(si->doubleValue, host.doubleValues());
  EXPECT_EQ(si->longValue, host.longValues());
  EXPECT_NE(si->utils, nullptr);

  host.log().clear();
  ReleaseServices(&services);
  EXPECT_EQ(ReleasedServices(host.log()), kReleaseOrder);
  EXPECT_EQ(services.value, nullptr);
}

TEST_F(ConstructionTest, EachServiceIsHeldOnceForTheObjectsLife) {
  HostUnknown* object = nullptr;
  ASSERT_EQ(create(&object), kStatusOk);
  for (const Service& service : kLookupOrder) {
    // Exactly 1 catches an extra reference that a matching extra release would hide from the
    // tear-down report.
    EXPECT_EQ(host.ledger().references(service.object), 1) << service.object;
  }
  object->Release();
  for (const Service& service : kLookupOrder) {
    EXPECT_EQ(host.ledger().references(service.object), 0) << service.object;
  }
}

// How a lookup fails.
struct FailureMode {
  const char* name;
  hostsim::Fault fault;
  bool storesService;  // the host hands the service out despite its status
};
// A lookup has to count as failed when either the status or the pointer is bad: the first mode
// reports success with no service, the last a failure with a service that still carries a
// reference to give back.
const FailureMode kFailureModes[] = {
    {"NullWithStatusZero", {kStatusOk, true}, false},
    {"NullWithStatus", {kStatusFailed, true}, false},
    {"StatusWithStoredService", {kStatusFailed, false}, true},
};

class LookupFailureTest : public ConstructionTest,
                          public ::testing::WithParamInterface<std::tuple<int, FailureMode>> {};

TEST_P(LookupFailureTest, EndsConstructionAndGivesBackExactlyWhatWasObtained) {
  const auto& [failing, mode] = GetParam();
  const int64_t ownerBefore = host.ledger().references("xtra");
  host.faults().failOn("callback.QueryInterface", failing, mode.fault);

  // A non-null start value, not dereferenced, so that the null check below proves that the failed
  // call cleared the out pointer.
  HostUnknown* object = reinterpret_cast<HostUnknown*>(0x5A5A5A50);
  EXPECT_EQ(create(&object), kStatusNoInterface);
  EXPECT_EQ(object, nullptr);

  // The failing lookup is logged as well, and no lookup may follow it: with failing = 3 exactly
  // three lines are expected.
  EXPECT_EQ(Lookups(host.log()), ExpectedLookups(failing));
  EXPECT_TRUE(host.log().matching("value.InternSymbol").empty());
  std::vector<std::string> obtained;
  // With failing = 4, three services were obtained (utils, misc, media); if the host stored the
  // fourth despite its status, value counts too and is expected to be released before media.
  const int obtainedCount = mode.storesService ? failing : failing - 1;
  for (int i = 0; i < obtainedCount; ++i) obtained.push_back(kLookupOrder[i].object);
  EXPECT_EQ(ReleasedServices(host.log()), InReleaseOrder(obtained));

  EXPECT_EQ(host.ledger().references("xtra"), ownerBefore);
  EXPECT_EQ(DllCanUnloadNow(), kStatusOk);
  EXPECT_EQ(host.ledger().report(), "");
}

// Range stops before 9, so lookups 1 to 8 each meet the three modes, which makes 24 cases with
// names such as mediaNullWithStatus.
INSTANTIATE_TEST_SUITE_P(Cases, LookupFailureTest,
                         ::testing::Combine(::testing::Range(1, 9),
                                            ::testing::ValuesIn(kFailureModes)),
                         [](const auto& info) {
                           const int k = std::get<0>(info.param);
                           return std::string(kLookupOrder[k - 1].object) +
                                  std::get<1>(info.param).name;
                         });

// Construction goes on after a failed intern: all four are tried and the object is still handed
// out.
TEST_F(ConstructionTest, FailedInternIsNotDetected) {
  host.faults().failAlways("value.InternSymbol");
  HostUnknown* object = nullptr;
  EXPECT_EQ(create(&object), kStatusOk);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(host.log().matching("value.InternSymbol").size(), 4u);
  object->Release();
}

}  // namespace
