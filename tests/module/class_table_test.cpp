// The walk over the class table: order, filter and the stop on a nonzero
// answer.
#include "module/class_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/ids.h"

namespace {

// A foreign class id.
constexpr Guid kOtherClassId = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Class and interface callbacks both record into this one type, so a single list shows the order
// across the two kinds.
struct Visit {
  std::string what;  // "class", or the interface's name
  Guid classId;
  uint32_t classVersion;
  uint32_t ownVersion;   // the interface's version (the class's for the class)
  int32_t instanceSize;  // class only
  // For the class this needs both the create and the destroy function; for an interface, just
  // create.
  bool hasCreate;
};

// Travels through the walk as the context pointer: the callbacks append to visits and return the
// scripted answers. The defaults answer kStatusOk throughout, so the walk runs to its end.
struct Walk {
  std::vector<Visit> visits;
  HostStatus classAnswer = kStatusOk;
  std::vector<HostStatus> interfaceAnswers = {kStatusOk, kStatusOk};
  // Index of the next entry of interfaceAnswers; OnInterface advances it on each call.
  size_t interfacesSeen = 0;
};

// An id outside the two known ones becomes "other", so an unexpected table entry shows up as a
// wrong name in the compared list.
std::string InterfaceName(const Guid& id) {
  if (id == kRegistrationInterfaceId) return "registration";
  if (id == kScriptingInterfaceId) return "scripting";
  return "other";
}

// The class has no second version, so classVersion fills ownVersion too, and one loop can check
// both fields for all visits.
HostStatus OnClass(const Guid& classId, uint32_t classVersion, int32_t instanceSize,
                   ClassCreateFn create, ClassDestroyFn destroy, void* context) {
  auto* walk = static_cast<Walk*>(context);
  walk->visits.push_back(
      {"class", classId, classVersion, classVersion, instanceSize, create && destroy});
  return walk->classAnswer;
}

HostStatus OnInterface(const Guid& classId, uint32_t classVersion, const Guid& interfaceId,
                       uint32_t interfaceVersion, InterfaceCreateFn create, void* context) {
  auto* walk = static_cast<Walk*>(context);
  walk->visits.push_back(
      {InterfaceName(interfaceId), classId, classVersion, interfaceVersion, 0, create != nullptr});
  // at() throws once the scripted answers run out, so with two answers a third interface visit
  // fails the test instead of reading past the vector.
  return walk->interfaceAnswers.at(walk->interfacesSeen++);
}

std::vector<std::string> Names(const Walk& walk) {
  std::vector<std::string> names;
  for (const Visit& v : walk.visits) names.push_back(v.what);
  return names;
}

// A null filter means no filter at all, while withClass and withInterfaces decide whether a
// callback or a null pointer is passed for that kind.
struct WalkCase {
  const char* name;
  const Guid* filter;
  bool withClass;
  bool withInterfaces;
  HostStatus classAnswer;
  std::vector<HostStatus> interfaceAnswers;
  std::vector<std::string> expectedVisits;
  HostStatus expectedResult;
};

class ClassTableWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ClassTableWalk, VisitsInTableOrderAndStopsOnANonzeroAnswer) {
  const WalkCase& c = GetParam();
  Walk walk;
  walk.classAnswer = c.classAnswer;
  walk.interfaceAnswers = c.interfaceAnswers;
  const HostStatus result = EnumerateClassTable(c.filter, c.withClass ? &OnClass : nullptr,
                                                c.withInterfaces ? &OnInterface : nullptr, &walk);
  EXPECT_EQ(result, c.expectedResult);
  // Names are compared as a whole list, so a missing, extra or reordered visit fails, as does a
  // walk that continues after a nonzero answer.
  EXPECT_EQ(Names(walk), c.expectedVisits);
}

// In FirstInterfaceAnswerStops the class answers 0 and the registration interface 5: the walk ends
// there with 5, and scripting is not visited. Negative answers pass through in the same way, as -3
// does from the last interface. The address of kNullGuid is a real filter that matches no entry,
// unlike a null pointer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassTableWalk,
    ::testing::Values(
        WalkCase{
            "NoFilter", nullptr, true, true, 0, {0, 0}, {"class", "registration", "scripting"}, 0},
        WalkCase{"XtraFilter",
                 &kXtraClassId,
                 true,
                 true,
                 0,
                 {0, 0},
                 {"class", "registration", "scripting"},
                 0},
        WalkCase{"ForeignFilterVisitsNothing", &kOtherClassId, true, true, 0, {0, 0}, {}, 0},
        WalkCase{
            "NullIdIsNoFilterButTheNullGuidIsForeign", &kNullGuid, true, true, 0, {0, 0}, {}, 0},
        WalkCase{"ClassAnswerStops", nullptr, true, true, 7, {0, 0}, {"class"}, 7},
        WalkCase{"FirstInterfaceAnswerStops",
                 nullptr,
                 true,
                 true,
                 0,
                 {5, 0},
                 {"class", "registration"},
                 5},
        WalkCase{"LastInterfaceAnswerIsTheResult",
                 nullptr,
                 true,
                 true,
                 0,
                 {0, -3},
                 {"class", "registration", "scripting"},
                 -3},
        WalkCase{
            "InterfacesOnly", nullptr, false, true, 0, {0, 0}, {"registration", "scripting"}, 0},
        WalkCase{"ClassOnly", nullptr, true, false, 0, {}, {"class"}, 0},
        WalkCase{"NoVisitors", nullptr, false, false, 0, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassTable, ReportsTheClassAndBothInterfacesWithTheirVersions) {
  Walk walk;
  ASSERT_EQ(EnumerateClassTable(nullptr, &OnClass, &OnInterface, &walk), kStatusOk);
  ASSERT_EQ(walk.visits.size(), 3u);
  for (const Visit& v : walk.visits) {
    EXPECT_EQ(v.classId, kXtraClassId) << v.what;
    EXPECT_EQ(v.classVersion, 0x01040080u) << v.what;
    EXPECT_EQ(v.ownVersion, 0x01040080u) << v.what;
    EXPECT_TRUE(v.hasCreate) << v.what;
  }
  // Index 0 is the class, because the walk visits it before the interfaces. DllGetClassForm must
  // report the same 24 bytes.
  EXPECT_EQ(walk.visits[0].instanceSize, 24);
}

// The class-create and class-destroy functions that the host receives do
// nothing; create answers 0.
HostStatus CaptureClassFunctions(const Guid&, uint32_t, int32_t, ClassCreateFn create,
                                 ClassDestroyFn destroy, void* context) {
  // The context is the pair of functions here, not a Walk, so this callback must be passed
  // together with such a pair.
  auto* out = static_cast<std::pair<ClassCreateFn, ClassDestroyFn>*>(context);
  *out = {create, destroy};
  return kStatusOk;
}

// The array has the 24 bytes that the table reports as instance size. Filling it with 0xAB before
// create and destroy run makes a write of any other value, zeroing included, visible in the final
// loop.
TEST(ClassTable, ClassCreateAnswersZeroAndLeavesTheInstanceAlone) {
  std::pair<ClassCreateFn, ClassDestroyFn> functions{nullptr, nullptr};
  EnumerateClassTable(nullptr, &CaptureClassFunctions, nullptr, &functions);
  ASSERT_NE(functions.first, nullptr);
  ASSERT_NE(functions.second, nullptr);
  unsigned char instance[24];
  std::fill(std::begin(instance), std::end(instance), 0xAB);
  EXPECT_EQ(functions.first(instance), kStatusOk);
  functions.second(instance);
  for (unsigned char byte : instance) EXPECT_EQ(byte, 0xAB);
}

}  // namespace
