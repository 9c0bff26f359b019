// Memory handles: classic movable blocks whose resize always moves them.
#include <cstring>

#include "host_fixture.h"

namespace {

class HandlesTest : public HostTest {
 protected:
  // `host` belongs to the base class and is therefore constructed before this reference is bound
  // to its memory interface.
  HostMemoryInterface& memory = *host.memory();
};

// A handle is a pointer to the block's pointer. LockHandle answers the same address that `*handle`
// holds, and UnlockHandle ends the lock before the handle is freed.
TEST_F(HandlesTest, AHandleLeadsToItsBlock) {
  HostHandle handle = memory.NewHandle(100);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(memory.HandleSize(handle), 100u);
  void* block = memory.LockHandle(handle);
  EXPECT_EQ(block, *handle);
  std::memset(block, 0x11, 100);
  EXPECT_EQ(memory.UnlockHandle(handle), kStatusOk);
  EXPECT_EQ(memory.FreeHandle(handle), kStatusOk);
}

// Null means refusal, so a handle of 0 bytes must be something else: it has a size, can grow and
// has to be freed.
TEST_F(HandlesTest, AnEmptyHandleIsAValidHandle) {
  HostHandle handle = memory.NewHandle(0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(memory.HandleSize(handle), 0u);
  // ResizeHandle answers 0 for failure and another number for success, so it is compared with 0
  // and not with kStatusOk.
  EXPECT_NE(memory.ResizeHandle(handle, 8), 0);
  EXPECT_EQ(memory.HandleSize(handle), 8u);
  EXPECT_EQ(memory.FreeHandle(handle), kStatusOk);
}

// Fresh bytes are filled with 0xCD, so code that counts on zeros shows up. This holds for growth
// as well: from 4 to 8 bytes, bytes 4 to 7 get the filling.
TEST_F(HandlesTest, NewBytesAreNotZero) {
  HostHandle handle = memory.NewHandle(4);
  EXPECT_EQ(std::memcmp(*handle, "\xCD\xCD\xCD\xCD", 4), 0);
  EXPECT_NE(memory.ResizeHandle(handle, 8), 0);
  EXPECT_EQ(std::memcmp(static_cast<char*>(*handle) + 4, "\xCD\xCD\xCD\xCD", 4), 0);
  memory.FreeHandle(handle);
}

TEST_F(HandlesTest, ResizeMovesTheBlockEveryTimeAndKeepsItsBytes) {
  struct Case {
    uint32_t from;
    uint32_t to;
  };
  // Growing, keeping the size, shrinking, emptying, and growing from empty. Even 200 to 200 has to
  // move the block.
  const Case kCases[] = {{100, 200}, {200, 200}, {200, 50}, {4, 0}, {0, 100}};
  for (const Case& c : kCases) {
    HostHandle handle = memory.NewHandle(c.from);
    ASSERT_NE(handle, nullptr);
    // Each byte holds its own index; with at most 200 bytes no value occurs twice, so a shifted
    // copy would be noticed.
    for (uint32_t i = 0; i < c.from; ++i) static_cast<uint8_t*>(*handle)[i] = uint8_t(i);
    void* before = *handle;
    EXPECT_NE(memory.ResizeHandle(handle, c.to), 0) << c.from << " to " << c.to;
    EXPECT_NE(*handle, before) << "a pointer kept across a resize must show up stale";
    EXPECT_EQ(memory.HandleSize(handle), c.to);
    // Only the bytes that both sizes have in common are kept: 50 for 200 to 50, and none when
    // either size is 0.
    for (uint32_t i = 0; i < c.from && i < c.to; ++i) {
      ASSERT_EQ(static_cast<uint8_t*>(*handle)[i], uint8_t(i));
    }
    memory.FreeHandle(handle);
  }
}

// A resize moves the block, which would break the pointer that LockHandle gave out. While locked,
// the handle therefore refuses and keeps its address and size; after the unlock the same resize
// works.
TEST_F(HandlesTest, ALockedHandleCannotBeResized) {
  HostHandle handle = memory.NewHandle(10);
  void* block = memory.LockHandle(handle);
  EXPECT_EQ(memory.ResizeHandle(handle, 20), 0);
  EXPECT_EQ(*handle, block);
  EXPECT_EQ(memory.HandleSize(handle), 10u);
  memory.UnlockHandle(handle);
  EXPECT_NE(memory.ResizeHandle(handle, 20), 0);
  memory.FreeHandle(handle);
}

// Each LockHandle needs its own UnlockHandle. After two locks and one unlock the handle still
// refuses to be resized.
TEST_F(HandlesTest, LocksAreCountedAndMayNest) {
  HostHandle handle = memory.NewHandle(10);
  memory.LockHandle(handle);
  memory.LockHandle(handle);
  EXPECT_EQ(host.ledger().counts().heldLocks, 2);
  memory.UnlockHandle(handle);
  EXPECT_EQ(memory.ResizeHandle(handle, 20), 0);  // still locked once
  memory.UnlockHandle(handle);
  EXPECT_EQ(host.ledger().counts().heldLocks, 0);
  memory.FreeHandle(handle);
}

// No unlock is needed before freeing: the lock goes with the handle, and the ledger is back to 0
// locks and 0 handles.
TEST_F(HandlesTest, FreeingALockedHandleIsAllowedAndDropsItsLocks) {
  HostHandle handle = memory.NewHandle(10);
  memory.LockHandle(handle);
  EXPECT_EQ(memory.FreeHandle(handle), kStatusOk);
  EXPECT_EQ(host.ledger().counts().heldLocks, 0);
  EXPECT_EQ(host.ledger().counts().liveHandles, 0);
}

TEST_F(HandlesTest, SizesBeyondTheLimitAreRefusedWithNull) {
  host.setMemoryLimit(1000);
  EXPECT_EQ(memory.NewHandle(1001), nullptr);
  EXPECT_EQ(memory.NewHandle(0xFFFFFFFFu), nullptr);
  HostHandle handle = memory.NewHandle(600);
  ASSERT_NE(handle, nullptr);
  // 600 live bytes and 600 more would make 1200, beyond the limit of 1000.
  EXPECT_EQ(memory.NewHandle(600), nullptr);  // the limit counts every live block
  EXPECT_EQ(memory.ResizeHandle(handle, 1001), 0);
  EXPECT_EQ(memory.HandleSize(handle), 600u);
  // Growing to exactly the limit works, so the old 600 bytes aren't counted on top of the new
  // 1000. One byte more was refused above and left the size at 600.
  EXPECT_NE(memory.ResizeHandle(handle, 1000), 0);
  memory.FreeHandle(handle);
  HostHandle whole = memory.NewHandle(1000);  // freed blocks count no more
  EXPECT_NE(whole, nullptr);
  memory.FreeHandle(whole);
}

// The default limit is 256 * 2^20 = 268,435,456 bytes. The size asked for, 4,294,967,280, is far
// above it, so both a new handle and a resize are refused, and the small handle still has to be
// freed.
TEST_F(HandlesTest, TheDefaultLimitRefusesHugeSizesCheaply) {
  EXPECT_EQ(host.memoryLimit(), uint64_t{256} << 20);
  EXPECT_EQ(memory.NewHandle(0xFFFFFFF0u), nullptr);
  HostHandle handle = memory.NewHandle(1);
  EXPECT_EQ(memory.ResizeHandle(handle, 0xFFFFFFF0u), 0);
  memory.FreeHandle(handle);
}

TEST_F(HandlesTest, MisusesAreReported) {
  struct Case {
    const char* name;
    void (*misuse)(HostMemoryInterface&);
    const char* report;
  };
  const Case kCases[] = {
      {"free twice",
       [](HostMemoryInterface& m) {
         HostHandle h = m.NewHandle(1);
         m.FreeHandle(h);
         // The host still knows a handle after it is freed, so the report can say "freed" instead
         // of "unknown".
         m.FreeHandle(h);
       },
       "memory.FreeHandle of a freed handle"},
      {"unlock without lock",
       [](HostMemoryInterface& m) {
         HostHandle h = m.NewHandle(1);
         m.UnlockHandle(h);
         m.FreeHandle(h);
       },
       "memory.UnlockHandle of a handle that is not locked"},
      {"unknown handle",
       [](HostMemoryInterface& m) {
         void* block = nullptr;
         // The address of a local pointer has the shape of a handle but never came from NewHandle.
         m.FreeHandle(&block);
       },
       "memory.FreeHandle of an unknown handle"},
      {"lock of freed",
       [](HostMemoryInterface& m) {
         HostHandle h = m.NewHandle(1);
         m.FreeHandle(h);
         EXPECT_EQ(m.LockHandle(h), nullptr);
       },
       "memory.LockHandle of a freed handle"},
      {"size of null", [](HostMemoryInterface& m) { EXPECT_EQ(m.HandleSize(nullptr), 0u); },
       "memory.HandleSize of a null handle"},
  };
  for (const Case& c : kCases) {
    hostsim::Host fresh;
    fresh.ledger().markBaseline();
    c.misuse(*fresh.memory());
    // The report is compared as a whole, so a case must leave nothing but its one misuse behind; a
    // handle not freed would add lines of its own.
    EXPECT_EQ(fresh.ledger().report(), std::string("misuse: ") + c.report) << c.name;
  }
}

}  // namespace
