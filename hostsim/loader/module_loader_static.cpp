// The module linked into the program, where the platform has no loading of
// code at run time (WebAssembly in a browser or Node): "opening" the
// module's file name finds the module that the program carries, and its
// five exports are found by name as a loader finds them in a module file.
// Nothing else of the module is reachable from here, so a host on this
// platform enters it through the same five exports and Call as elsewhere.
#include <cstring>
#include <string>

#include "host/exports.h"
#include "hostsim/loader/module_loader.h"
#include "hostsim/loader/platform_library.h"

namespace loader::platform {

namespace {

struct Export {
  const char* name;
  void* address;
};

const Export kExports[] = {
    {"DllCanUnloadNow", reinterpret_cast<void*>(&DllCanUnloadNow)},
    {"DllGetClassForm", reinterpret_cast<void*>(&DllGetClassForm)},
    {"DllGetClassInfo", reinterpret_cast<void*>(&DllGetClassInfo)},
    {"DllGetClassObject", reinterpret_cast<void*>(&DllGetClassObject)},
    {"DllGetInterface", reinterpret_cast<void*>(&DllGetInterface)},
};

// What a handle of the linked-in module points at.
int linkedModule;

}  // namespace

void* OpenLibrary(const std::string& path, std::string* error) {
  const std::string name = ModuleFileName();
  const std::string::size_type start = path.find_last_of('/');
  if (path.compare(start == std::string::npos ? 0 : start + 1, std::string::npos, name) != 0) {
    *error = "this program carries only the module " + name;
    return nullptr;
  }
  return &linkedModule;
}

void* FindFunction(void* library, const char* name) {
  if (library != &linkedModule) return nullptr;
  for (const Export& entry : kExports) {
    if (std::strcmp(entry.name, name) == 0) return entry.address;
  }
  return nullptr;
}

void CloseLibrary(void* /*library*/) {}

std::string ExecutablePath() { return {}; }

const char* PathSeparators() { return "/"; }

}  // namespace loader::platform
