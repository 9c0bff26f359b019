// The loader of the WebAssembly build: the module that the program carries
// is found under its file name, in any folder, with its five exports; any
// other name is refused as a missing file would be.
#include <gtest/gtest.h>

#include <string>

#include "hostsim/loader/module_loader.h"

namespace {

TEST(StaticLoader, FindsTheLinkedModuleAndItsExportsByName) {
  for (const std::string path : {"stashbox.wasm", "/any/folder/stashbox.wasm"}) {
    std::string error;
    const auto module = loader::LoadModule(path, &error);
    ASSERT_TRUE(module) << path << ": " << error;
    EXPECT_EQ(module->exports().getInterface, &DllGetInterface);
    EXPECT_EQ(module->exports().canUnloadNow, &DllCanUnloadNow);
  }
}

TEST(StaticLoader, RefusesEveryOtherName) {
  for (const std::string path : {"stashbox.so", "other.wasm", "stashbox.wasm.bak", "/"}) {
    std::string error;
    EXPECT_FALSE(loader::LoadModule(path, &error)) << path;
    EXPECT_EQ(error, "cannot load module " + path +
                         ": this program carries only the module stashbox.wasm");
  }
  std::string error;
  EXPECT_FALSE(loader::LoadModule("", &error));
  EXPECT_EQ(error, "cannot load module: no file name given");
}

}  // namespace
