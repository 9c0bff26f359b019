// Loads a module file at run time, as the authoring host does, and finds
// its five exports by name.
#pragma once

#include <memory>
#include <string>

#include "host/exports.h"

namespace loader {

// The module's entry points, found by their undecorated names.
struct ModuleExports {
  DllCanUnloadNowFn canUnloadNow = nullptr;
  DllGetClassFormFn getClassForm = nullptr;
  DllGetClassInfoFn getClassInfo = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllGetInterfaceFn getInterface = nullptr;
};

// A loaded module file; destroying it unloads the file, so release every
// object the module made before that.
class LoadedModule {
 public:
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const ModuleExports& exports() const { return exports_; }

 private:
  friend std::unique_ptr<LoadedModule> LoadModule(const std::string& path, std::string* error);
  LoadedModule(void* library, const ModuleExports& exports)
      : library_(library), exports_(exports) {}

  void* library_;
  ModuleExports exports_;
};

// Loads the module file at path (UTF-8; relative paths are taken from the
// working directory, never looked up in a search path) and finds all five
// exports. On failure returns null and sets *error to a one-line message.
std::unique_ptr<LoadedModule> LoadModule(const std::string& path, std::string* error);

// The module's file name in this build: "stashbox.so", "stashbox.X32" on
// Windows, or "stashbox.wasm" for the module linked into a WebAssembly
// program.
const char* ModuleFileName();

// The folder part of path: everything before its last separator, a root
// with its separator (/ or C:\), or empty when path names no folder.
std::string DirectoryOf(const std::string& path);

// The folder that holds the running program (UTF-8, no trailing
// separator), or empty when the system does not say.
std::string ExecutableDirectory();

// The module file beside the running program, where the build puts it.
std::string ModuleBesideExecutable();

}  // namespace loader
