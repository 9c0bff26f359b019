// The exports DllCanUnloadNow, DllGetClassForm, DllGetClassObject and
// DllGetInterface, on the reference host.
#include "host/exports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ids.h"
#include "host/interfaces.h"
#include "host_fixture.h"

namespace {

constexpr Guid kOtherClassId = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Stands in a destination to show that nothing was written there.
HostUnknown* const kUntouched = reinterpret_cast<HostUnknown*>(0x5A5A5A50);

using ExportsTest = HostTest;

// Two objects are created, and the module stays busy until both are gone. Releasing the first
// leaves one alive; the extra AddRef and Release on the second bring it back to one reference, so
// it still counts. Its last Release makes unloading possible again.
TEST_F(ExportsTest, CanUnloadOnlyWhileNoInterfaceObjectIsAlive) {
  EXPECT_EQ(DllCanUnloadNow(), kStatusOk);
  HostUnknown* first = nullptr;
  HostUnknown* second = nullptr;
  ASSERT_EQ(DllGetInterface(host.xtra(), &kXtraClassId, &kRegistrationInterfaceId, &first),
            kStatusOk);
  EXPECT_EQ(DllCanUnloadNow(), kStatusObjectsAlive);
  ASSERT_EQ(DllGetInterface(host.xtra(), &kXtraClassId, &kScriptingInterfaceId, &second),
            kStatusOk);
  first->Release();
  EXPECT_EQ(DllCanUnloadNow(), kStatusObjectsAlive);
  second->AddRef();
  second->Release();
  EXPECT_EQ(DllCanUnloadNow(), kStatusObjectsAlive);
  second->Release();
  EXPECT_EQ(DllCanUnloadNow(), kStatusOk);
}

struct ClassFormCase {
  const char* name;
  const Guid* classId;
  HostStatus expected;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from HostTest.
class ClassFormTest : public HostTest, public ::testing::WithParamInterface<ClassFormCase> {};

TEST_P(ClassFormTest, AnswersForTheXtraClassOnly) {
  const ClassFormCase& c = GetParam();
  // These starting values show whether a refusal wrote anything: the else branch expects the size
  // still at -1 and both functions still null.
  int32_t size = -1;
  ClassCreateFn create = nullptr;
  ClassDestroyFn destroy = nullptr;
  EXPECT_EQ(DllGetClassForm(c.classId, &size, &create, &destroy), c.expected);
  if (c.expected == kStatusOk) {
    EXPECT_EQ(size, 24);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    // A null instance is acceptable because create does nothing with its argument.
    EXPECT_EQ(create(nullptr), kStatusOk);
  } else {
    EXPECT_EQ(size, -1);
    EXPECT_EQ(create, nullptr);
    EXPECT_EQ(destroy, nullptr);
  }
  // The class form is answered without a single host call, for accepted and refused ids alike.
  EXPECT_TRUE(host.log().lines().empty()) << host.log().text();
}

// A null pointer stands for the one class there is, but a pointer to the null GUID is an ordinary
// id that does not match. An interface id in place of a class id is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassFormTest,
    ::testing::Values(ClassFormCase{"NullId", nullptr, kStatusOk},
                      ClassFormCase{"XtraClass", &kXtraClassId, kStatusOk},
                      ClassFormCase{"ForeignClass", &kOtherClassId, kStatusNoClass},
                      ClassFormCase{"NullGuid", &kNullGuid, kStatusNoClass},
                      ClassFormCase{"AnInterfaceId", &kScriptingInterfaceId, kStatusNoClass}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportsTest, ClassObjectIsNeverOffered) {
  int dummy = 0;
  // Null, a matching class id, an interface id and a pointer to something that is no id at all;
  // the loops try all 16 pairs.
  const void* arguments[] = {nullptr, &kXtraClassId, &kClassFactoryInterfaceId, &dummy};
  for (const void* a : arguments) {
    for (const void* b : arguments) {
      // Set afresh for each pair, so a write made by one call cannot be hidden by an earlier one.
      HostUnknown* object = kUntouched;
      EXPECT_EQ(DllGetClassObject(a, b, &object), kStatusNoClass);
      EXPECT_EQ(object, kUntouched);
    }
  }
}

struct GetInterfaceCase {
  const char* name;
  const Guid* classId;
  const Guid* iid;
  HostStatus expected;
  // Service lookups that creating the object makes: 8 for a scripting
  // interface, none for a registration interface or a refusal.
  size_t lookups;
};

class GetInterfaceTest : public HostTest, public ::testing::WithParamInterface<GetInterfaceCase> {};

TEST_P(GetInterfaceTest, CreatesTheAskedInterfaceOrLeavesTheDestinationAlone) {
  const GetInterfaceCase& c = GetParam();
  HostUnknown* object = kUntouched;
  EXPECT_EQ(DllGetInterface(host.xtra(), c.classId, c.iid, &object), c.expected);
  // Checked before the early return, so refusals are also held to their expected number of
  // lookups, which is 0.
  EXPECT_EQ(host.log().names("callback.QueryInterface").size(), c.lookups);
  if (c.expected != kStatusOk) {
    EXPECT_EQ(object, kUntouched);
    // A refusal must not leave the module's object count raised, or the module could not be
    // unloaded afterwards.
    EXPECT_EQ(DllCanUnloadNow(), kStatusOk);
    return;
  }
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object, kUntouched);
  EXPECT_EQ(DllCanUnloadNow(), kStatusObjectsAlive);
  // The creation hands out exactly one reference, so this single Release ends the object.
  EXPECT_EQ(object->Release(), 0u);
}

// The class id may be null, in which case the interface id alone decides; a null interface id is
// refused. A foreign class gives kStatusNoInterface here, whereas DllGetClassForm answers
// kStatusNoClass for the same id.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetInterfaceTest,
    ::testing::Values(
        GetInterfaceCase{"RegistrationOfXtraClass", &kXtraClassId, &kRegistrationInterfaceId,
                         kStatusOk, 0},
        GetInterfaceCase{"ScriptingOfXtraClass", &kXtraClassId, &kScriptingInterfaceId, kStatusOk,
                         8},
        GetInterfaceCase{"RegistrationByIdAlone", nullptr, &kRegistrationInterfaceId, kStatusOk, 0},
        GetInterfaceCase{"ScriptingByIdAlone", nullptr, &kScriptingInterfaceId, kStatusOk, 8},
        GetInterfaceCase{"ClassFactoryIsOnlyListed", &kXtraClassId, &kClassFactoryInterfaceId,
                         kStatusNoInterface, 0},
        GetInterfaceCase{"ClassFactoryByIdAlone", nullptr, &kClassFactoryInterfaceId,
                         kStatusNoInterface, 0},
        GetInterfaceCase{"ForeignClass", &kOtherClassId, &kRegistrationInterfaceId,
                         kStatusNoInterface, 0},
        GetInterfaceCase{"ServiceIdIsNoInterfaceOfOurs", &kXtraClassId, &kHostValueInterfaceId,
                         kStatusNoInterface, 0},
        GetInterfaceCase{"NullInterfaceId", &kXtraClassId, nullptr, kStatusNoInterface, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
