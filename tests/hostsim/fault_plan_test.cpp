// Fault injection and the call log.
#include <string>
#include <vector>

#include "host/ids.h"
#include "host_fixture.h"

namespace {

using hostsim::Fault;

using FaultPlanTest = HostTest;

// Which of five calls of NewHandle fail, for each way of arming.
TEST_F(FaultPlanTest, ArmedCallsFailAndOthersDoNot) {
  // `arm` is a plain function pointer, so the lambdas in the table can't capture anything.
  // `fails[i]` is the expected outcome of call i + 1.
  struct Case {
    const char* name;
    void (*arm)(hostsim::FaultPlan&);
    std::vector<bool> fails;
  };
  const Case kCases[] = {
      {"nothing armed", [](hostsim::FaultPlan&) {}, {false, false, false, false, false}},
      {"first call",
       [](hostsim::FaultPlan& p) { p.failOn("memory.NewHandle", 1); },
       {true, false, false, false, false}},
      {"third call",
       [](hostsim::FaultPlan& p) { p.failOn("memory.NewHandle", 3); },
       {false, false, true, false, false}},
      {"second and fourth",
       [](hostsim::FaultPlan& p) {
         // Faults armed for the same operation add up: the second failOn doesn't replace the
         // first, and calls 2 and 4 both fail.
         p.failOn("memory.NewHandle", 2);
         p.failOn("memory.NewHandle", 4);
       },
       {false, true, false, true, false}},
      {"every call",
       [](hostsim::FaultPlan& p) { p.failAlways("memory.NewHandle"); },
       {true, true, true, true, true}},
      {"another operation",
       [](hostsim::FaultPlan& p) { p.failAlways("memory.ResizeHandle"); },
       {false, false, false, false, false}},
      {"cleared",
       [](hostsim::FaultPlan& p) {
         // Armed first, so that clear() has something to drop; without the clear this case would
         // fail all five calls.
         p.failAlways("memory.NewHandle");
         p.clear();
       },
       {false, false, false, false, false}},
  };
  for (const Case& c : kCases) {
    // Every case gets its own host, because armed faults and call counts live in the host and
    // would otherwise run on into the next case.
    hostsim::Host fresh;
    c.arm(fresh.faults());
    for (size_t i = 0; i < c.fails.size(); ++i) {
      HostHandle handle = fresh.memory()->NewHandle(8);
      EXPECT_EQ(handle == nullptr, c.fails[i]) << c.name << ", call " << i + 1;
      // A refused call made no handle, so there is something to free only when the call succeeded.
      if (handle != nullptr) fresh.memory()->FreeHandle(handle);
    }
  }
}

// The number given to failOn is relative to the arming. With 2 armed after one earlier call, the
// next call succeeds, the one after it fails and the third succeeds again, so a fault armed by
// number fires once.
TEST_F(FaultPlanTest, CallsAreCountedFromTheMomentOfArming) {
  host.values()->MakeIntegerValue(1, nullptr);  // an earlier call does not count
  // The null result pointer above counts as a misuse; taking it out here keeps it from being left
  // in the ledger.
  host.ledger().takeMisuses();
  host.faults().failOn("value.MakeIntegerValue", 2);
  HostValue value;
  EXPECT_EQ(host.values()->MakeIntegerValue(1, &value), kStatusOk);
  EXPECT_EQ(host.values()->MakeIntegerValue(2, &value), kStatusFailed);
  EXPECT_EQ(host.values()->MakeIntegerValue(3, &value), kStatusOk);
}

// Each result variable starts with something other than null, so finding null afterwards proves
// that the failing call wrote it. A fault without an explicit status answers kStatusFailed.
TEST_F(FaultPlanTest, AFaultAnswersItsStatusAndHandsOutNull) {
  const HostStatus kStatus = 0x12345;
  host.faults().failOn("value.MakeStringValue", 1, Fault{kStatus});
  HostValue value{99, 99};
  EXPECT_EQ(host.values()->MakeStringValue("x", &value), kStatus);
  EXPECT_EQ(value.tag, kVoidValue.tag);
  EXPECT_EQ(value.payload, kVoidValue.payload);

  host.faults().failOn("callback.QueryInterface", 1);
  // Any non-null address will do here; it is never used as a service.
  void* service = &value;
  EXPECT_EQ(host.callback()->QueryInterface(&kHostValueInterfaceId, &service), kStatusFailed);
  EXPECT_EQ(service, nullptr);

  host.faults().failOn("callback.CreateInstance", 1, Fault{kStatusOutOfMemory});
  void* object = &value;
  EXPECT_EQ(host.callback()->CreateInstance(&kFile2ClassId, &kFile2InterfaceId, &object),
            kStatusOutOfMemory);
  EXPECT_EQ(object, nullptr);

  // Allocate and LockHandle answer a pointer and no status, so their fault shows as a null
  // pointer.
  host.faults().failOn("allocator.Allocate", 1);
  EXPECT_EQ(host.allocator()->Allocate(10), nullptr);

  host.faults().failOn("memory.LockHandle", 1);
  HostHandle handle = host.memory()->NewHandle(4);
  EXPECT_EQ(host.memory()->LockHandle(handle), nullptr);
  // The failed lock wasn't counted, so no UnlockHandle is due before the handle is freed.
  EXPECT_EQ(host.ledger().counts().heldLocks, 0);
  host.memory()->FreeHandle(handle);
}

// With false as the second member of Fault, the call does its work and hands out the result, yet
// answers the failing status. The caller then owns a reference or a value in spite of the failure,
// and it leaks unless it is released.
TEST_F(FaultPlanTest, AFaultCanHandOutTheObjectAndStillFail) {
  host.faults().failOn("callback.QueryInterface", 1, Fault{kStatusFailed, false});
  void* service = nullptr;
  EXPECT_EQ(host.callback()->QueryInterface(&kHostLongValueInterfaceId, &service), kStatusFailed);
  ASSERT_EQ(service, static_cast<void*>(host.longValues()));
  EXPECT_EQ(host.ledger().references("long"), 1);  // a reference came with it
  // Gives back the reference that came with the failing answer.
  host.longValues()->Release();

  host.faults().failOn("value.MakeStringValue", 1, Fault{kStatusFailed, false});
  HostValue value;
  EXPECT_EQ(host.values()->MakeStringValue("made", &value), kStatusFailed);
  // Printing shows that the value is the real string and not void, which is why it has to be
  // released below.
  EXPECT_EQ(host.print(value), "\"made\"");
  host.release(value);
}

// For operations that answer a number, the status in Fault is that number. The list has 3 entries;
// the armed call answers 70000 and the next one 3 again, so the fault changes the answer and not
// the list.
TEST_F(FaultPlanTest, NumberAnsweringOperationsAnswerTheArmedNumber) {
  HostValue list = host.parse("[1, 2, 3]");
  host.faults().failOn("list.CountEntries", 1, Fault{70000});
  EXPECT_EQ(host.lists()->CountEntries(&list), 70000);
  EXPECT_EQ(host.lists()->CountEntries(&list), 3);

  HostHandle handle = host.memory()->NewHandle(4);
  host.faults().failOn("memory.HandleSize", 1, Fault{0});
  // The block still has its 4 bytes, as the later HandleSize shows; only this one answer is 0.
  EXPECT_EQ(host.memory()->HandleSize(handle), 0u);
  // Whatever the status, a failing resize answers 0 and leaves the handle.
  host.faults().failOn("memory.ResizeHandle", 1, Fault{1});
  // Kept from before the resize to show that a failing one doesn't move the block, whereas a
  // successful one would.
  void* block = *handle;
  EXPECT_EQ(host.memory()->ResizeHandle(handle, 40), 0);
  EXPECT_EQ(*handle, block);
  EXPECT_EQ(host.memory()->HandleSize(handle), 4u);
  host.memory()->FreeHandle(handle);
  host.release(list);
}

// The whole log is compared, line by line and in order, so a host call added anywhere in this test
// also needs its line in kExpected.
TEST_F(FaultPlanTest, TheLogWritesEachCallWithTheArgumentsTestsLookAt) {
  void* service = nullptr;
  host.callback()->QueryInterface(&kHostUtilsInterfaceId, &service);
  // The log names the object by its service, here "utils", not by the interface id that was asked
  // for.
  static_cast<HostUnknown*>(service)->Release();
  HostSymbol symbol;
  host.values()->InternSymbol("unknown", &symbol);
  char name[63];
  // The buffer size is logged as it was passed, so the length of `name` is part of the expected
  // line.
  host.values()->SymbolToText(symbol, name, sizeof name);
  HostHandle handle = host.memory()->NewHandle(100);
  host.memory()->ResizeHandle(handle, 200);
  host.memory()->FreeHandle(handle);
  HostValue value;
  host.values()->MakeIntegerValue(5000, &value);
  host.values()->MakeStringValue("list access error", &value);
  host.values()->ReleaseValue(&value);
  HostDictionary* entry = nullptr;
  host.registry()->AddRegistryEntry(host.xtraDictionary(), &kXtraClassId, &kLoadControlEntryId,
                                    &entry);
  const int32_t three = 3;
  // Type and key are logged, while the data pointer and the size 0 are left out.
  entry->Put(3, &three, 0, "XtraLoadControlOptions");

  const std::vector<std::string> kExpected = {
      "callback.QueryInterface(HostUtilsInterface)",
      "utils.Release()",
      "value.InternSymbol(\"unknown\")",
      "value.SymbolToText(#unknown, 63)",
      "memory.NewHandle(100)",
      "memory.ResizeHandle(200)",
      "memory.FreeHandle()",
      "value.MakeIntegerValue(5000)",
      "value.MakeStringValue(\"list access error\")",
      "value.ReleaseValue(\"list access error\")",
      "registry.AddRegistryEntry(XtraClass, LoadControlEntry)",
      "dictionary.Put(3, \"XtraLoadControlOptions\")",
  };
  EXPECT_EQ(host.log().lines(), kExpected);
  // matching() selects whole lines by how they begin and keeps their arguments.
  EXPECT_EQ(host.log().matching("memory."),
            (std::vector<std::string>{"memory.NewHandle(100)", "memory.ResizeHandle(200)",
                                      "memory.FreeHandle()"}));
  // names() gives the operations without arguments. The prefix may end inside a name: "value.M"
  // takes the two Make calls and leaves out InternSymbol, SymbolToText and ReleaseValue.
  EXPECT_EQ(host.log().names("value.M"),
            (std::vector<std::string>{"value.MakeIntegerValue", "value.MakeStringValue"}));
}

// Faults don't depend on the log: with logging off, the armed NewHandle still fails. The log is
// read after it is switched on again, which shows that calls made in between are not added later.
TEST_F(FaultPlanTest, TheLogCanBeSwitchedOffButFaultsStillApply) {
  host.log().enable(false);
  host.faults().failAlways("memory.NewHandle");
  EXPECT_EQ(host.memory()->NewHandle(1), nullptr);
  host.log().enable(true);
  EXPECT_TRUE(host.log().lines().empty());
  // Without this the next NewHandle would fail too, because failAlways has no end of its own.
  host.faults().clear();
  HostHandle handle = host.memory()->NewHandle(1);
  host.memory()->FreeHandle(handle);
  EXPECT_EQ(host.log().names(),
            (std::vector<std::string>{"memory.NewHandle", "memory.FreeHandle"}));
}

// A logged value is cut after 40 characters and "..." is added. Here the cut falls inside the
// entry 12, of which only the 1 is left.
TEST_F(FaultPlanTest, LoggedValuesAreShortened) {
  std::string text = "[";
  for (int i = 0; i < 100; ++i) text += (i ? ", " : "") + std::to_string(i);
  text += "]";
  HostValue list = host.parse(text);
  host.lists()->CountEntries(&list);
  // Parsing through the host leaves no line, so CountEntries is the only one. The assertion also
  // guards the access to lines()[0].
  ASSERT_EQ(host.log().lines().size(), 1u);
  EXPECT_EQ(host.log().lines()[0],
            "list.CountEntries([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1...)");
  host.release(list);
}

}  // namespace
