// Host operations when the C++ heap is exhausted: each answers the host's
// out-of-memory status, or null where it hands something out, and never
// throws into the module; nothing is left half made.
//
// This program replaces operator new so that a test can exhaust the heap
// for the length of one host call; it is a program of its own so that no
// other test runs under the replacement.
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "host/ids.h"
#include "host_fixture.h"

namespace {

bool exhausted = false;

// Runs `call` with every allocation of the C++ heap refused.
template <class Call>
auto withoutMemory(Call&& call) {
  exhausted = true;
  auto answer = call();
  exhausted = false;
  return answer;
}

}  // namespace

// GCC warns of free() on memory from operator new; here both are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (exhausted) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace {

class OutOfMemoryTest : public HostTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host.log().enable(GetParam());
  }
};

// Each case needs new memory whatever the host's state: a text too long to
// keep in place, an entry for an empty list, a symbol never seen.
TEST_P(OutOfMemoryTest, StatusOperationsAnswerOutOfMemory) {
  const std::string longText(200, 'x');
  HostValue list = host.parse("[]");
  HostValue propList = host.parse("[:]");
  const HostValue entry = host.parse("2");
  struct Case {
    const char* what;
    std::function<HostStatus(HostValue*)> call;  // stores what it hands out
  };
  const Case kCases[] = {
      {"value.MakeStringValue",
       [&](HostValue* out) { return host.values()->MakeStringValue(longText.c_str(), out); }},
      {"list.AppendToList", [&](HostValue*) { return host.lists()->AppendToList(&list, &entry); }},
      {"list.AddProperty",
       [&](HostValue*) { return host.lists()->AddProperty(&propList, &entry, &entry); }},
      {"value.InternSymbol",
       [&](HostValue* out) {
         HostSymbol symbol = 0;
         const HostStatus status = host.values()->InternSymbol("neverSeenBefore", &symbol);
         *out = {3, symbol};  // the symbol's record, {3, 0} when none was made
         return status;
       }},
  };
  for (const Case& c : kCases) {
    HostValue out = kVoidValue;
    EXPECT_EQ(withoutMemory([&] { return c.call(&out); }), kStatusOutOfMemory) << c.what;
    EXPECT_EQ(out.payload, 0u) << c.what << " handed something out";
    host.release(out);
  }
  EXPECT_EQ(host.print(list), "[]");
  EXPECT_EQ(host.print(propList), "[:]");
  host.release(list);
  host.release(propList);
}

TEST_P(OutOfMemoryTest, OperationsThatHandOutAnswerNull) {
  void* object = &object;
  EXPECT_EQ(withoutMemory([&] {
              return host.callback()->CreateInstance(&kFile2ClassId, &kFile2InterfaceId, &object);
            }),
            kStatusOutOfMemory);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(withoutMemory([&] { return host.memory()->NewHandle(16); }), nullptr);
  EXPECT_EQ(withoutMemory([&] { return host.allocator()->Allocate(16); }), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LogOnAndOff, OutOfMemoryTest, testing::Bool());

}  // namespace
