// What both interface objects share: reference counting with the owner's
// references, QueryInterface answered by the owner, and creation with the
// allocator and the runtime's new-handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "host/exports.h"
#include "host/ids.h"
#include "host_fixture.h"

namespace {

struct InterfaceKind {
  const char* name;
  const Guid* iid;
};

const InterfaceKind kBothKinds[] = {
    {"Registration", &kRegistrationInterfaceId},
    {"Scripting", &kScriptingInterfaceId},
};

// Matches whole names, so "xtra.Release" is not confused with a name that merely contains it.
size_t Count(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

// Runs the same tests on both kinds of object; create asks for the kind given by the parameter.
class InterfaceObjectTest : public HostTest, public ::testing::WithParamInterface<InterfaceKind> {
 protected:
  HostStatus create(HostUnknown** object) {
    return DllGetInterface(host.xtra(), &kXtraClassId, GetParam().iid, object);
  }
  // Reads the host's ledger, which holds the current balance, whereas ownerCalls counts logged
  // calls since the log was last cleared.
  int64_t ownerReferences() { return host.ledger().references("xtra"); }
  size_t ownerCalls(const std::string& op) { return Count(host.log().names("xtra."), op); }
};

// Creation takes two owner references, one for the first reference and one for the object itself.
// AddRef makes that three and the matching Release two. The last Release gives back both its own
// and the object's, so the balance returns to where it began.
TEST_P(InterfaceObjectTest, EachReferenceHoldsTheOwnerAndTheObjectHoldsItOnceMore) {
  const int64_t before = ownerReferences();
  HostUnknown* object = nullptr;
  ASSERT_EQ(create(&object), kStatusOk);
  EXPECT_EQ(ownerReferences(), before + 2);

  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(ownerReferences(), before + 3);
  EXPECT_EQ(object->Release(), 1u);
  // The log was not cleared after creation, so this is the two calls made there plus the one from
  // AddRef above.
  EXPECT_EQ(ownerCalls("xtra.AddRef"), 3u);
  EXPECT_EQ(ownerCalls("xtra.Release"), 1u);
  EXPECT_EQ(ownerReferences(), before + 2);

  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(ownerReferences(), before);
  EXPECT_EQ(ownerCalls("xtra.Release"), 3u);
  EXPECT_EQ(DllCanUnloadNow(), kStatusOk);
  EXPECT_EQ(host.ledger().counts().liveAllocations, 0);
}

TEST_P(InterfaceObjectTest, MemoryComesFromTheOwnersAllocatorAndGoesBackThere) {
  HostUnknown* object = nullptr;
  ASSERT_EQ(create(&object), kStatusOk);
  EXPECT_EQ(Count(host.log().names("allocator."), "allocator.Allocate"), 1u);
  EXPECT_EQ(host.ledger().counts().liveAllocations, 1);
  object->Release();
  EXPECT_EQ(Count(host.log().names("allocator."), "allocator.Free"), 1u);
  EXPECT_EQ(host.ledger().counts().liveAllocations, 0);
}

// The owner is asked directly first, then through the object, and both must give the same status
// and pointer. A null result is a valid outcome too.
TEST_P(InterfaceObjectTest, QueryInterfaceIsAnsweredByTheOwner) {
  HostUnknown* object = nullptr;
  ASSERT_EQ(create(&object), kStatusOk);
  for (const Guid* iid :
       {&kRegistrationInterfaceId, &kScriptingInterfaceId, &kHostValueInterfaceId}) {
    void* direct = nullptr;
    void* forwarded = nullptr;
    const HostStatus ownerAnswer = host.xtra()->QueryInterface(iid, &direct);
    // Removes the direct question from the log, so the single entry expected below can only come
    // from the forwarded call.
    host.log().clear();
    EXPECT_EQ(object->QueryInterface(iid, &forwarded), ownerAnswer);
    EXPECT_EQ(forwarded, direct);
    EXPECT_EQ(host.log().names(), std::vector<std::string>{"xtra.QueryInterface"});
    // The direct and the forwarded answer each carry a reference of their own, so each one that is
    // not null is released.
    if (direct != nullptr) static_cast<HostUnknown*>(direct)->Release();
    if (forwarded != nullptr) static_cast<HostUnknown*>(forwarded)->Release();
  }
  object->Release();
}

// The host calls of a whole life, in order: the owner's two references are
// taken before the constructor's own calls, and the last Release destroys
// the object (its services go back), frees its memory and only then gives
// the owner both references back.
struct LifeCase {
  const char* name;
  const Guid* iid;
  std::vector<std::string> creation;
  std::vector<std::string> lastRelease;
};

// Eight service lookups come first, the same 8 that the scripting rows of the DllGetInterface test
// expect, and then four symbols are interned.
const std::vector<std::string> kScriptingConstruction = {
    "callback.QueryInterface", "callback.QueryInterface", "callback.QueryInterface",
    "callback.QueryInterface", "callback.QueryInterface", "callback.QueryInterface",
    "callback.QueryInterface", "callback.QueryInterface", "value.InternSymbol",
    "value.InternSymbol",      "value.InternSymbol",      "value.InternSymbol"};
// One release for each of the eight lookups; the comparison is by position, so changing the order
// in which services go back fails the test.
const std::vector<std::string> kScriptingDestruction = {
    "utils.Release",  "misc.Release",  "value.Release",  "list.Release",
    "memory.Release", "media.Release", "double.Release", "long.Release"};

// Takes head by value because it is extended in place and returned; the caller's list stays as it
// was.
std::vector<std::string> Joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Must stay below the two scripting lists. Objects in one source file are initialised in order of
// definition, and Joined copies the lists while this table is being built.
const LifeCase kLives[] = {
    {"Registration",
     &kRegistrationInterfaceId,
     {"allocator.Allocate", "xtra.AddRef", "xtra.AddRef"},
     {"allocator.Free", "xtra.Release", "xtra.Release"}},
    {"Scripting", &kScriptingInterfaceId,
     Joined({"allocator.Allocate", "xtra.AddRef", "xtra.AddRef"}, kScriptingConstruction),
     Joined(kScriptingDestruction, {"allocator.Free", "xtra.Release", "xtra.Release"})},
};

// GoogleTest finds this through the argument's namespace and prints the case by name instead of
// dumping its bytes.
void PrintTo(const LifeCase& c, std::ostream* os) { *os << c.name; }

class LifeTest : public HostTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(LifeTest, HostCallsOfCreationAndOfTheLastReleaseComeInOrder) {
  const LifeCase& c = GetParam();
  HostUnknown* object = nullptr;
  ASSERT_EQ(DllGetInterface(host.xtra(), &kXtraClassId, c.iid, &object), kStatusOk);
  EXPECT_EQ(host.log().names(), c.creation);

  // Separates the phases: the pair in the middle may cause just one owner call each way, and the
  // last Release is then compared from an empty log.
  host.log().clear();
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(host.log().names(), (std::vector<std::string>{"xtra.AddRef", "xtra.Release"}));

  host.log().clear();
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(host.log().names(), c.lastRelease);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LifeTest, ::testing::ValuesIn(kLives),
                         [](const auto& info) { return std::string(info.param.name); });

// The runtime's new-handler, as the creation sees it. A plain function, so
// its state is global.
struct HandlerScript {
  // Left null in the case table, which is built without a host; the test fills it in before the
  // handler can run.
  hostsim::Host* host = nullptr;
  int calls = 0;
  int uninstallAfter = 0;  // calls after which the handler takes itself away
  int freeMemoryOn = 0;    // the call on which it makes the allocator give memory
  bool throws = false;
};
HandlerScript script;

// The call is counted before the comparisons, so the first call is number 1 and a field left at 0
// matches no call. Throwing comes last, after the other two effects.
void ScriptedHandler() {
  ++script.calls;
  if (script.calls == script.freeMemoryOn) script.host->faults().clear();
  if (script.calls == script.uninstallAfter) std::set_new_handler(nullptr);
  if (script.throws) throw std::bad_alloc();
}

struct CreationCase {
  const char* name;
  bool installHandler;
  HandlerScript handler;
  HostStatus expected;
  size_t allocations;  // calls of the allocator
  int handlerCalls;
};

class CreationTest : public HostTest,
                     public ::testing::WithParamInterface<std::tuple<InterfaceKind, CreationCase>> {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Starts each case with no handler, which the NoHandler row relies on, and keeps the one that
    // was there for TearDown.
    previous_ = std::set_new_handler(nullptr);
  }
  void TearDown() override {
    std::set_new_handler(previous_);
    // The script is global and holds a pointer to this test's host, so it is reset before the host
    // goes away.
    script = {};
    HostTest::TearDown();
  }

 private:
  std::new_handler previous_ = nullptr;
};

TEST_P(CreationTest, RetriesWhileANewHandlerIsInstalled) {
  const auto& [kind, c] = GetParam();
  const int64_t ownerBefore = host.ledger().references("xtra");
  script = c.handler;
  // Has to follow the assignment above, which overwrites the whole script, including this pointer.
  script.host = &host;
  // Each allocation fails from here on, until the handler or the test clears the faults.
  host.faults().failAlways("allocator.Allocate");
  if (c.installHandler) std::set_new_handler(&ScriptedHandler);

  HostUnknown* object = reinterpret_cast<HostUnknown*>(0x5A5A5A50);
  const HostStatus status = DllGetInterface(host.xtra(), &kXtraClassId, kind.iid, &object);
  // The handler comes out before the expectations run, so that a failing new elsewhere cannot call
  // it and change the counts.
  std::set_new_handler(nullptr);
  host.faults().clear();

  EXPECT_EQ(status, c.expected);
  EXPECT_EQ(Count(host.log().names(), "allocator.Allocate"), c.allocations);
  EXPECT_EQ(script.calls, c.handlerCalls);
  if (c.expected == kStatusOk) {
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Release(), 0u);
  } else {
    // Running out of memory stores null, unlike a refused id, which leaves the destination as it
    // was.
    EXPECT_EQ(object, nullptr);
    // Nothing was built: no lookups, no references on the owner, no count.
    EXPECT_TRUE(host.log().names("callback.").empty());
    EXPECT_EQ(host.ledger().references("xtra"), ownerBefore);
    EXPECT_EQ(DllCanUnloadNow(), kStatusOk);
  }
}

// With uninstallAfter 3, allocations 1 to 3 fail and each calls the handler. The third call
// removes it, so allocation 4 fails with no handler left and the result is out of memory: 4
// allocations, 3 handler calls. With freeMemoryOn 2, allocations 1 and 2 fail and the third
// succeeds. A throwing handler ends the attempt after one allocation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreationTest,
    ::testing::Combine(
        ::testing::ValuesIn(kBothKinds),
        ::testing::Values(
            CreationCase{"NoHandler", false, {}, kStatusOutOfMemory, 1, 0},
            CreationCase{
                "HandlerFreesMemoryOnItsFirstCall", true, {.freeMemoryOn = 1}, kStatusOk, 2, 1},
            CreationCase{
                "HandlerFreesMemoryOnItsSecondCall", true, {.freeMemoryOn = 2}, kStatusOk, 3, 2},
            CreationCase{"HandlerGivesUpByUninstallingItself",
                         true,
                         {.uninstallAfter = 3},
                         kStatusOutOfMemory,
                         4,
                         3},
            CreationCase{
                "HandlerGivesUpByThrowing", true, {.throws = true}, kStatusOutOfMemory, 1, 1})),
    [](const auto& info) {
      // Joins both names, as in RegistrationNoHandler, since test names must be unique across the
      // combinations.
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Kinds, InterfaceObjectTest, ::testing::ValuesIn(kBothKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
