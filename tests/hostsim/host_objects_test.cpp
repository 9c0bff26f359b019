// The objects a host hands to the module: the xtra instance, its callback
// and allocator, and the registry.
#include <cstring>
#include <string>

#include "host/ids.h"
#include "host_fixture.h"

namespace {

using HostObjectsTest = HostTest;

TEST_F(HostObjectsTest, TheXtraInstanceCarriesTheCallbackAndTheAllocator) {
  XtraInstance* xtra = host.xtra();
  EXPECT_EQ(xtra->callback, host.callback());
  EXPECT_EQ(xtra->allocator, host.allocator());
  // Starts as its own address, which isn't null, so the null below shows that the refusing call
  // cleared it.
  void* object = &object;
  EXPECT_EQ(xtra->QueryInterface(&kScriptingInterfaceId, &object), kStatusNoInterface);
  EXPECT_EQ(object, nullptr);
  // A refused query is logged like any other.
  EXPECT_EQ(host.log().lines().back(), "xtra.QueryInterface(ScriptingInterface)");
}

// The third column is the service's name in the ledger. For utils no pointer is given to compare
// with, so that row only checks that some object is found and answers its own id.
TEST_F(HostObjectsTest, TheCallbackFindsEachServiceByItsId) {
  struct Case {
    const Guid* id;
    HostUnknown* service;
    const char* name;
  };
  const Case kCases[] = {
      {&kHostUtilsInterfaceId, nullptr, "utils"},
      {&kHostMiscValueInterfaceId, host.miscValues(), "misc"},
      {&kHostMediaValueInterfaceId, host.mediaValues(), "media"},
      {&kHostValueInterfaceId, host.values(), "value"},
      {&kHostListInterfaceId, host.lists(), "list"},
      {&kHostMemoryInterfaceId, host.memory(), "memory"},
      {&kHostDoubleValueInterfaceId, host.doubleValues(), "double"},
      {&kHostLongValueInterfaceId, host.longValues(), "long"},
  };
  for (const Case& c : kCases) {
    void* object = nullptr;
    EXPECT_EQ(host.callback()->QueryInterface(c.id, &object), kStatusOk) << c.name;
    ASSERT_NE(object, nullptr) << c.name;
    if (c.service != nullptr) {
      EXPECT_EQ(object, static_cast<void*>(c.service)) << c.name;
    }
    // Exactly one reference came with the query. Asking the service for itself adds a second,
    // which is why Release is called twice below and the count starts from 0 again.
    EXPECT_EQ(host.ledger().references(c.name), 1) << c.name;
    // A service answers its own id too.
    void* self = nullptr;
    auto* service = static_cast<HostUnknown*>(object);
    EXPECT_EQ(service->QueryInterface(c.id, &self), kStatusOk);
    EXPECT_EQ(self, object);
    service->Release();
    service->Release();
  }
  // These ids name no service of the callback. The file2 interface, for one, is reached through
  // CreateInstance and not through QueryInterface.
  for (const Guid* other : {&kFile2InterfaceId, &kScriptingInterfaceId, &kNullGuid}) {
    void* object = &object;
    EXPECT_EQ(host.callback()->QueryInterface(other, &object), kStatusNoInterface);
    EXPECT_EQ(object, nullptr);
  }
}

// Class and interface must belong together: the file2 class with the file interface, or the
// reverse, makes nothing and leaves a null pointer.
TEST_F(HostObjectsTest, CreateInstanceMakesFileObjectsByClassAndInterface) {
  struct Case {
    const Guid* classId;
    const Guid* iid;
    const char* made;  // ledger name, or null when nothing is made
  };
  const Case kCases[] = {
      {&kFile2ClassId, &kFile2InterfaceId, "file2#1"}, {&kFileClassId, &kFileInterfaceId, "file#1"},
      {&kFile2ClassId, &kFileInterfaceId, nullptr},    {&kFileClassId, &kFile2InterfaceId, nullptr},
      {&kXtraClassId, &kFile2InterfaceId, nullptr},    {&kNullGuid, &kNullGuid, nullptr},
  };
  for (const Case& c : kCases) {
    // The number in "file2#1" counts the objects made by one host, so a new host per row keeps it
    // at 1.
    hostsim::Host fresh;
    void* object = &object;
    const HostStatus status = fresh.callback()->CreateInstance(c.classId, c.iid, &object);
    if (c.made == nullptr) {
      // Any failing status will do; the test doesn't fix which one is answered.
      EXPECT_NE(status, kStatusOk);
      EXPECT_EQ(object, nullptr);
      continue;
    }
    EXPECT_EQ(status, kStatusOk);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(fresh.ledger().references(c.made), 1);
    static_cast<HostUnknown*>(object)->Release();
    // The one Release must have given back all that CreateInstance took.
    EXPECT_EQ(fresh.ledger().report(), "");
  }
}

// The size passed to Put is 0 both times, so how many bytes are recorded follows from the entry
// type: 4 for the integer of type 3, and for the text of type 9 everything up to and including its
// terminating zero.
TEST_F(HostObjectsTest, TheRegistryRecordsEveryPut) {
  HostDictionary* entry = nullptr;
  ASSERT_EQ(host.registry()->AddRegistryEntry(host.xtraDictionary(), &kXtraClassId,
                                              &kLoadControlEntryId, &entry),
            kStatusOk);
  ASSERT_NE(entry, nullptr);
  const int32_t three = 3;
  EXPECT_EQ(entry->Put(3, &three, 0, "XtraLoadControlOptions"), kStatusOk);
  HostDictionary* table = nullptr;
  ASSERT_EQ(host.registry()->AddRegistryEntry(host.xtraDictionary(), &kXtraClassId,
                                              &kScriptingInterfaceId, &table),
            kStatusOk);
  const char kText[] = "xtra stashBox\n-- a comment";
  EXPECT_EQ(table->Put(9, kText, 0, "msgTable"), kStatusOk);

  const auto& entries = host.registryEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].classId == kXtraClassId);
  EXPECT_TRUE(entries[0].interfaceId == kLoadControlEntryId);
  EXPECT_EQ(entries[0].entryType, 3);
  EXPECT_EQ(entries[0].key, "XtraLoadControlOptions");
  // The integer 3 as it lies in memory, lowest byte first.
  EXPECT_EQ(entries[0].data, (std::vector<uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(entries[0].size, 0);
  EXPECT_TRUE(entries[1].interfaceId == kScriptingInterfaceId);
  EXPECT_EQ(entries[1].key, "msgTable");
  // sizeof counts the terminating zero, so the recorded data must contain it too.
  EXPECT_EQ(entries[1].data, std::vector<uint8_t>(kText, kText + sizeof kText));
  // The entries are the host's: no reference was handed out with them.
  EXPECT_EQ(host.ledger().references("dictionary"), 0);
}

TEST_F(HostObjectsTest, TheAllocatorGivesFreshBlocksAndRefusesHugeOnes) {
  void* block = host.allocator()->Allocate(160);
  ASSERT_NE(block, nullptr);
  // The last of the 160 bytes is looked at, so the filling has to reach the end of the block.
  EXPECT_EQ(static_cast<uint8_t*>(block)[159], 0xCD);  // nothing may rely on zeros
  EXPECT_EQ(host.ledger().counts().liveAllocations, 1);
  host.allocator()->Free(block);
  // Refused with null, so there is nothing to free.
  EXPECT_EQ(host.allocator()->Allocate(0xFFFFFFFFu), nullptr);
  // The first line is the first Allocate; the log was not emptied by Free or by the refused call.
  EXPECT_EQ(host.log().lines().front(), "allocator.Allocate(160)");
}

}  // namespace
