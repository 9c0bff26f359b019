// The ledger: everything given back leaves an empty report; every leak and
// every misuse shows.
#include <string>

#include "host/file2.h"
#include "host/ids.h"
#include "host_fixture.h"

namespace {

using LedgerTest = HostTest;

// Takes the host as an argument, because the tests below use it with hosts of their own as well as
// with the fixture's. The object comes with one reference, which the caller has to release.
HostFile2* newFile2(hostsim::Host& host) {
  void* object = nullptr;
  host.callback()->CreateInstance(&kFile2ClassId, &kFile2InterfaceId, &object);
  return static_cast<HostFile2*>(object);
}

// Each thing taken is given back by its own counterpart: references by Release, values by a
// release, string pointers by ReleaseStringPointer and blocks by Free. Leaving out one of them
// would put a line into the report.
TEST_F(LedgerTest, BalancedWorkLeavesAnEmptyReport) {
  void* service = nullptr;
  host.callback()->QueryInterface(&kHostValueInterfaceId, &service);
  HostValue list = host.parse("[\"a\", [#b: media5(x\"01\")]]");
  HostValue entry;
  // Entries are numbered from 1, so this is the inner property list. GetEntry hands out a
  // reference of its own, which must be released apart from the list.
  host.lists()->GetEntry(&list, 2, &entry);
  host.values()->ReleaseValue(&entry);
  host.release(list);
  const char* text = nullptr;
  HostValue string = host.parse("\"s\"");
  host.values()->GetStringPointer(&string, &text);
  // Has to come before the string itself is released; the other order is reported as a misuse.
  host.values()->ReleaseStringPointer(&string);
  host.release(string);
  static_cast<HostUnknown*>(service)->Release();
  HostFile2* file2 = newFile2(host);
  file2->Release();
  host.xtra()->AddRef();
  host.xtra()->Release();
  host.allocator()->Free(host.allocator()->Allocate(40));
  EXPECT_EQ(host.ledger().report(), "");
}

TEST_F(LedgerTest, LeaksAndMisusesShow) {
  struct Case {
    const char* name;
    void (*act)(hostsim::Host&);
    const char* report;
  };
  // Each case either leaves something behind or misuses the host, and the text is the exact
  // report. Counts come first and the single objects after them. A list and the string in it are
  // two values, so keeping ["kept"] reports 2 and names both.
  const Case kCases[] = {
      {"a value kept", [](hostsim::Host& h) { h.parse("[\"kept\"]"); },
       "live values: 2, baseline 0\nlive value: \"kept\"\nlive value: [\"kept\"]"},
      {"an entry's reference kept",
       [](hostsim::Host& h) {
         HostValue list = h.parse("[\"entry\"]");
         HostValue entry;
         h.lists()->GetEntry(&list, 1, &entry);
         // Releasing the list doesn't free the entry, because the reference from GetEntry keeps it
         // alive. One value is left, and the list is not among the lines.
         h.release(list);
       },
       "live values: 1, baseline 0\nlive value: \"entry\""},
      {"a value released twice",
       [](hostsim::Host& h) {
         HostValue v = h.parse("\"x\"");
         h.values()->ReleaseValue(&v);
         h.values()->ReleaseValue(&v);
       },
       "misuse: value.ReleaseValue of a value that was already released"},
      {"a service reference kept",
       [](hostsim::Host& h) {
         void* s;
         // The reference is counted by the query itself, with no AddRef.
         h.callback()->QueryInterface(&kHostMemoryInterfaceId, &s);
       },
       "references to memory: 1, baseline 0"},
      {"a service released once too often", [](hostsim::Host& h) { h.values()->Release(); },
       "misuse: value: Release without a reference"},
      {"the owner's reference kept", [](hostsim::Host& h) { h.xtra()->AddRef(); },
       "references to xtra: 1, baseline 0"},
      {"a file2 object kept", [](hostsim::Host& h) { newFile2(h); },
       "references to file2#1: 1, baseline 0"},
      {"a file2 object used after its release",
       [](hostsim::Host& h) {
         HostFile2* f = newFile2(h);
         f->Release();
         // The count is already 0 here, yet the call has to arrive and be reported, so the host
         // must not destroy the object at its last Release.
         f->Exists();
       },
       "misuse: file2#1: Exists after its last Release"},
      {"a file2 object released twice",
       [](hostsim::Host& h) {
         HostFile2* f = newFile2(h);
         f->Release();
         f->Release();
       },
       "misuse: file2#1: Release without a reference"},
      {"a handle kept", [](hostsim::Host& h) { h.memory()->NewHandle(10); },
       "live handles: 1, baseline 0\nlive handle of 10 bytes"},
      {"a lock held", [](hostsim::Host& h) { h.memory()->LockHandle(h.memory()->NewHandle(3)); },
       "live handles: 1, baseline 0\nheld locks: 1, baseline 0\n"
       "live handle of 3 bytes, locked 1 times"},
      {"a string pointer held",
       [](hostsim::Host& h) {
         HostValue v = h.parse("\"s\"");
         const char* t;
         // Neither the pointer nor the value is given back, so the report shows the pinned string
         // as well as the live one.
         h.values()->GetStringPointer(&v, &t);
       },
       "live values: 1, baseline 0\npinned strings: 1, baseline 0\nlive value: \"s\""},
      {"a string released while its pointer is held",
       [](hostsim::Host& h) {
         HostValue v = h.parse("\"s\"");
         const char* t;
         h.values()->GetStringPointer(&v, &t);
         // The release goes through in spite of the misuse: the report has no line for a live
         // value or a pinned string.
         h.release(v);
       },
       "misuse: a string was released while GetStringPointer still held its text"},
      {"an allocation kept", [](hostsim::Host& h) { h.allocator()->Allocate(24); },
       "live allocations: 1, baseline 0"},
      {"memory freed that the allocator never gave",
       [](hostsim::Host& h) {
         int local;
         h.allocator()->Free(&local);
       },
       "misuse: allocator: Free of memory it did not allocate, or freed already"},
  };
  for (const Case& c : kCases) {
    hostsim::Host fresh;
    // Taken before the case acts, so whatever a new host holds by itself doesn't count against it.
    fresh.ledger().markBaseline();
    c.act(fresh);
    EXPECT_EQ(fresh.ledger().report(), c.report) << c.name;
  }
}

// A count below the baseline is reported just like one above it: giving back a value that was
// there before shows as 0 against 1.
TEST_F(LedgerTest, TheBaselineIsWhatTheReportComparesWith) {
  hostsim::Host fresh;
  HostValue before = fresh.parse("\"before\"");
  fresh.ledger().markBaseline();
  EXPECT_EQ(fresh.ledger().report(), "");
  fresh.release(before);
  EXPECT_EQ(fresh.ledger().report(), "live values: 0, baseline 1");
}

// A kind adds up its objects: one reference to the first and two to the second make 3. The kind is
// matched as a whole name, so "file" doesn't include "file2" and stays at 0.
TEST_F(LedgerTest, ReferencesAddUpByKind) {
  HostFile2* a = newFile2(host);
  HostFile2* b = newFile2(host);
  b->AddRef();
  EXPECT_EQ(host.ledger().references("file2"), 3);
  EXPECT_EQ(host.ledger().references("file2#2"), 2);
  EXPECT_EQ(host.ledger().references("file"), 0);
  a->Release();
  b->Release();
  b->Release();
  EXPECT_EQ(host.ledger().references("file2"), 0);
}

// Both calls answer the count after the change. A new object starts with 1, so AddRef answers 2
// and the two releases 1 and 0.
TEST_F(LedgerTest, AddRefAndReleaseAnswerTheCount) {
  HostFile2* file2 = newFile2(host);
  EXPECT_EQ(file2->AddRef(), 2u);
  EXPECT_EQ(file2->Release(), 1u);
  EXPECT_EQ(file2->Release(), 0u);
  // The host's own reference keeps its long-lived objects alive.
  EXPECT_EQ(host.xtra()->AddRef(), 2u);
  // This answer includes the host's own reference, which the ledger leaves out: after a single
  // AddRef, LeaksAndMisusesShow expects 1 reference to xtra where the call itself answers 2.
  EXPECT_EQ(host.xtra()->Release(), 1u);
}

}  // namespace
