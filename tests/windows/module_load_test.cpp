// The module as the authoring host meets it: a file loaded at run time
// (stashbox.so by dlopen, stashbox.X32 by LoadLibrary), its five exports
// found by name and driven against the reference host.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/exports.h"
#include "host/ids.h"
#include "host/interfaces.h"
#include "hostsim/host.h"
#include "hostsim/lingo_driver.h"
#include "hostsim/loader/module_loader.h"
#include "module/method_index.h"
#include "module/method_table.h"

namespace {

// Loads the module file that lies beside the test program and calls it through its table of
// exported functions, with a simulated host on the other side. Each fixture test gets a fresh host
// and its own load. A test that obtains an interface must release it, because the teardown expects
// the host's ledger to report nothing left over. Failure paths are reached by making the host's
// allocator fail on demand. The closing tests exercise the loader alone, with neither fixture nor
// host.
constexpr uint32_t kVersion = 0x01040080;

// With no known folder the name stays bare: a leading slash would turn "x.bin" into "/x.bin", a
// file in the root.
std::string fileBesideExecutable(const char* name) {
  const std::string folder = loader::ExecutableDirectory();
  return folder.empty() ? name : folder + "/" + name;
}

class ModuleLoadTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests may use dll without
  // checking it.
  void SetUp() override {
    std::string error;
    module = loader::LoadModule(loader::ModuleBesideExecutable(), &error);
    ASSERT_NE(module, nullptr) << error;
    dll = &module->exports();
    // Taken after the load, so that the report in TearDown is about what the test body did.
    host.ledger().markBaseline();
  }

  // Runs before the members are destroyed: module and host both still exist when the ledger is
  // read.
  void TearDown() override { EXPECT_EQ(host.ledger().report(), ""); }

  // The caller owns one reference and must release it. A function that returns a value cannot use
  // the ASSERT macros, so a failure here does not stop the test: callers check the result for null
  // themselves.
  HostUnknown* createInterface(const Guid& iid) {
    HostUnknown* object = nullptr;
    EXPECT_EQ(dll->getInterface(host.xtra(), &kXtraClassId, &iid, &object), kStatusOk);
    EXPECT_NE(object, nullptr);
    return object;
  }

  hostsim::Host host;
  // Declared after the host: the module is unloaded before the host goes.
  std::unique_ptr<loader::LoadedModule> module;
  // Points into the object that module owns, so it is valid only as long as that is.
  const loader::ModuleExports* dll = nullptr;
};

TEST_F(ModuleLoadTest, ClassInfoListsTheClassAndBothInterfaces) {
  ClassInfoRecord* records = nullptr;
  ASSERT_EQ(dll->getClassInfo(host.allocator(), &records), kStatusOk);
  ASSERT_NE(records, nullptr);

  struct Expected {
    Guid interfaceId;
    uint32_t interfaceVersion;
  };
  const Expected expected[] = {
      {kClassFactoryInterfaceId, 1},  // the class's own record
      {kRegistrationInterfaceId, kVersion},
      {kScriptingInterfaceId, kVersion},
  };
  // Records are matched by position, so their order is part of what is checked; the three expected
  // ones put the terminator at index 3.
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_TRUE(records[i].classId == kXtraClassId);
    EXPECT_EQ(records[i].classVersion, kVersion);
    EXPECT_TRUE(records[i].interfaceId == expected[i].interfaceId);
    EXPECT_EQ(records[i].interfaceVersion, expected[i].interfaceVersion);
  }
  // The terminator.
  EXPECT_TRUE(records[3].classId == kNullGuid);
  EXPECT_TRUE(records[3].interfaceId == kNullGuid);

  // The host owns the array and gives it back.
  host.allocator()->Free(records);
}

TEST_F(ModuleLoadTest, ClassInfoWithoutMemoryStoresNull) {
  host.faults().failOn("allocator.Allocate", 1);
  // A non-null marker, never dereferenced: finding null afterwards proves that the module wrote to
  // the destination.
  ClassInfoRecord* records = reinterpret_cast<ClassInfoRecord*>(&host);
  EXPECT_EQ(dll->getClassInfo(host.allocator(), &records), kStatusOutOfMemory);
  EXPECT_EQ(records, nullptr);
}

TEST_F(ModuleLoadTest, ClassFormAnswersForTheXtrasClassOnly) {
  // An interface id serves as the foreign class, since any id other than the xtra's own will do.
  const Guid foreign = kScriptingInterfaceId;
  struct Case {
    const char* what;
    const Guid* classId;
    HostStatus status;
  };
  const Case cases[] = {
      {"the xtra's class", &kXtraClassId, kStatusOk},
      {"no class id", nullptr, kStatusOk},
      {"a foreign class", &foreign, kStatusNoClass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker -1 shows that a refusal leaves the size untouched.
    int32_t size = -1;
    ClassCreateFn create = nullptr;
    ClassDestroyFn destroy = nullptr;
    ASSERT_EQ(dll->getClassForm(c.classId, &size, &create, &destroy), c.status);
    if (c.status != kStatusOk) {
      EXPECT_EQ(size, -1);
      continue;
    }
    EXPECT_EQ(size, 24);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    // The class instance holds nothing of the module's.
    std::vector<unsigned char> instance(static_cast<size_t>(size));
    // The caller provides the storage, and destroy has to run before the vector frees it.
    EXPECT_EQ(create(instance.data()), kStatusOk);
    destroy(instance.data());
  }
}

TEST_F(ModuleLoadTest, ClassObjectsAreNotOffered) {
  int destination = 7;
  EXPECT_EQ(dll->getClassObject(&kXtraClassId, &kXtraClassId, &destination), kStatusNoClass);
  EXPECT_EQ(destination, 7);
}

// A refused id leaves the caller's pointer as it was, unlike a failed allocation, which stores
// null.
TEST_F(ModuleLoadTest, InterfacesNotOfferedLeaveTheDestinationAlone) {
  const Guid foreign = kHostValueInterfaceId;
  struct Case {
    const char* what;
    const Guid* classId;
    const Guid* iid;
  };
  const Case cases[] = {
      {"class factory", &kXtraClassId, &kClassFactoryInterfaceId},
      {"foreign class", &foreign, &kScriptingInterfaceId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostUnknown* object = reinterpret_cast<HostUnknown*>(&host);
    EXPECT_EQ(dll->getInterface(host.xtra(), c.classId, c.iid, &object), kStatusNoInterface);
    EXPECT_EQ(object, reinterpret_cast<HostUnknown*>(&host));
  }
}

TEST_F(ModuleLoadTest, RegisterWritesTheLoadOptionAndTheMethodTable) {
  auto* registration =
      static_cast<HostRegistrationInterface*>(createInterface(kRegistrationInterfaceId));
  ASSERT_NE(registration, nullptr);
  EXPECT_EQ(registration->Register(host.registry(), host.xtraDictionary()), kStatusOk);
  // Released before the entries are read: what was registered stays with the host and does not
  // depend on this object.
  EXPECT_EQ(registration->Release(), 0u);

  const std::vector<hostsim::RegistryEntry>& entries = host.registryEntries();
  ASSERT_EQ(entries.size(), 2u);

  EXPECT_TRUE(entries[0].classId == kXtraClassId);
  EXPECT_TRUE(entries[0].interfaceId == kLoadControlEntryId);
  EXPECT_EQ(entries[0].entryType, 3);
  EXPECT_EQ(entries[0].key, "XtraLoadControlOptions");
  const int32_t option = 3;
  const auto* optionBytes = reinterpret_cast<const uint8_t*>(&option);
  // The option is compared as the four bytes of an int32_t in the machine's own order, for example
  // 3, 0, 0, 0 on a little-endian one.
  EXPECT_EQ(entries[0].data, std::vector<uint8_t>(optionBytes, optionBytes + 4));
  EXPECT_EQ(entries[0].size, 0);

  EXPECT_TRUE(entries[1].classId == kXtraClassId);
  EXPECT_TRUE(entries[1].interfaceId == kScriptingInterfaceId);
  EXPECT_EQ(entries[1].entryType, 9);
  EXPECT_EQ(entries[1].key, "msgTable");
  // The module file hands over the very text that the code holds, with its
  // terminating zero.
  const std::string text(kMethodTable, std::strlen(kMethodTable) + 1);
  // Building the string from a range keeps the zero at the end, so a missing terminator would show
  // as a difference.
  EXPECT_EQ(std::string(entries[1].data.begin(), entries[1].data.end()), text);
  EXPECT_EQ(entries[1].size, 0);
}

TEST_F(ModuleLoadTest, ModuleMayUnloadOnceEveryObjectIsReleased) {
  EXPECT_EQ(dll->canUnloadNow(), kStatusOk);

  HostUnknown* registration = createInterface(kRegistrationInterfaceId);
  HostUnknown* scripting = createInterface(kScriptingInterfaceId);
  ASSERT_NE(registration, nullptr);
  ASSERT_NE(scripting, nullptr);
  // The answer covers the module's objects together: one live object of either kind is enough to
  // refuse the unload.
  EXPECT_EQ(dll->canUnloadNow(), kStatusObjectsAlive);

  // AddRef and Release return the new count, here 1 to 2, back to 1, then 0. The module still
  // stays in use, because registration is alive.
  EXPECT_EQ(scripting->AddRef(), 2u);
  EXPECT_EQ(scripting->Release(), 1u);
  EXPECT_EQ(scripting->Release(), 0u);
  EXPECT_EQ(dll->canUnloadNow(), kStatusObjectsAlive);

  EXPECT_EQ(registration->Release(), 0u);
  EXPECT_EQ(dll->canUnloadNow(), kStatusOk);
}

TEST_F(ModuleLoadTest, CreationWithoutMemoryStoresNullAndKeepsNothing) {
  host.faults().failAlways("allocator.Allocate");
  HostUnknown* object = reinterpret_cast<HostUnknown*>(&host);
  EXPECT_EQ(dll->getInterface(host.xtra(), &kXtraClassId, &kScriptingInterfaceId, &object),
            kStatusOutOfMemory);
  EXPECT_EQ(object, nullptr);
  // The failed creation must not leave an object counted as alive, or the module could never be
  // unloaded.
  EXPECT_EQ(dll->canUnloadNow(), kStatusOk);
  host.faults().clear();
}

// One Lingo call through the loaded file: the scripting interface's Call
// crosses the boundary with the host's calling convention.
TEST_F(ModuleLoadTest, CallAnswersThroughTheLoadedModule) {
  auto* scripting = static_cast<HostScriptingInterface*>(createInterface(kScriptingInterfaceId));
  ASSERT_NE(scripting, nullptr);

  hostsim::HeldArguments args(host);
  args.add(host.parse("5002"));
  hostsim::LingoResult r =
      hostsim::LingoDriver(host, scripting).call(kStashBoxGetError, args.span());
  EXPECT_EQ(r.status, kStatusOk);
  EXPECT_FALSE(r.failed());
  EXPECT_EQ(host.stringOf(r.value.get()), "could not convert from Lingo value");
  // A count of zero also shows that the driver kept no reference to the interface after the call.
  EXPECT_EQ(scripting->Release(), 0u);
}

TEST(ModuleLoader, RefusesFilesThatAreNotTheModule) {
  struct Case {
    std::string path;
    std::string messageStart;
  };
  const Case cases[] = {
      {"", "cannot load module: no file name given"},
      {fileBesideExecutable("no-such-module.bin"), "cannot load module "},
      {fileBesideExecutable(SBX_NOT_A_MODULE), "not a stashBox module: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_EQ(loader::LoadModule(c.path, &error), nullptr);
    // Only the start is compared, as the rest of a message may vary. An error shorter than the
    // expected start simply compares unequal.
    EXPECT_EQ(error.substr(0, c.messageStart.size()), c.messageStart) << error;
  }
}

// A root keeps its separator, so "/stashbox" gives "/", while a bare name gives an empty folder.
// The backslash separates folders on Windows only; elsewhere it is an ordinary character of the
// name.
TEST(ModuleLoader, DirectoryOfAPath) {
  struct Case {
    std::string path;
    std::string folder;
  };
  const Case cases[] = {
    {"/opt/stashbox/bin/stashbox", "/opt/stashbox/bin"},
    {"/stashbox", "/"},
    {"stashbox", ""},
    {"", ""},
#if defined(_WIN32)
    {"C:\\Program Files\\stashbox\\stashbox.exe", "C:\\Program Files\\stashbox"},
    {"C:\\stashbox.exe", "C:\\"},
    {"Z:\\tmp/build/bin\\stashbox.exe", "Z:\\tmp/build/bin"},
    {"Z:\\tmp\\build/bin/stashbox.exe", "Z:\\tmp\\build/bin"},
#else
    {"/tmp/odd\\name", "/tmp"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(loader::DirectoryOf(c.path), c.folder) << c.path;
  }
}

TEST(ModuleLoader, ModuleLiesBesideTheRunningProgram) {
  const std::string folder = loader::ExecutableDirectory();
  // Must hold first: with an empty folder the prefix comparison below would pass for any path.
  ASSERT_FALSE(folder.empty());
  const std::string path = loader::ModuleBesideExecutable();
  EXPECT_EQ(path.substr(0, folder.size()), folder);
  EXPECT_EQ(path.substr(path.size() - std::string(loader::ModuleFileName()).size()),
            loader::ModuleFileName());
}

}  // namespace
