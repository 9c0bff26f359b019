/*
 * Opens a module file, finds its five exports and hands both over as one owning object, or returns
 * null with a message. The system's part is left to the platform functions, so the same steps
 * serve a file loaded at run time and a module linked into the program. The path helpers work out
 * where the module lies beside the running program, ready to be passed to LoadModule.
 */
#include "hostsim/loader/module_loader.h"

#include "hostsim/loader/platform_library.h"

namespace loader {

namespace {

// Function addresses come back from the system as void*; the cast to the
// export's own type is made here, where that type is known.
template <class Fn>
bool Find(void* library, const char* name, Fn* function, std::string* missing) {
  void* address = platform::FindFunction(library, name);
  if (address == nullptr) {
    *missing = name;
    return false;
  }
  *function = reinterpret_cast<Fn>(address);
  return true;
}

}  // namespace

// No null test is needed: LoadModule creates the object only after the library has opened, and
// copying is ruled out, so each is closed once.
LoadedModule::~LoadedModule() { platform::CloseLibrary(library_); }

std::unique_ptr<LoadedModule> LoadModule(const std::string& path, std::string* error) {
  if (path.empty()) {
    *error = "cannot load module: no file name given";
    return nullptr;
  }
  std::string reason;
  void* library = platform::OpenLibrary(path, &reason);
  if (library == nullptr) {
    *error = "cannot load module " + path + ": " + reason;
    return nullptr;
  }
  ModuleExports exports;
  std::string missing;
  // The chain stops at the first export not found, so missing holds exactly that name for the
  // message.
  if (!Find(library, "DllCanUnloadNow", &exports.canUnloadNow, &missing) ||
      !Find(library, "DllGetClassForm", &exports.getClassForm, &missing) ||
      !Find(library, "DllGetClassInfo", &exports.getClassInfo, &missing) ||
      !Find(library, "DllGetClassObject", &exports.getClassObject, &missing) ||
      !Find(library, "DllGetInterface", &exports.getInterface, &missing)) {
    // No LoadedModule owns the library yet, so it has to be closed by hand on this path.
    platform::CloseLibrary(library);
    *error = "not a stashBox module: " + path + " has no export " + missing;
    return nullptr;
  }
  // The constructor is private and open to this friend only, which std::make_unique is not.
  return std::unique_ptr<LoadedModule>(new LoadedModule(library, exports));
}

const char* ModuleFileName() {
#if defined(_WIN32)
  return "stashbox.X32";
#elif defined(__EMSCRIPTEN__)
  return "stashbox.wasm";  // linked into the program (module_loader_static.cpp)
#else
  return "stashbox.so";
#endif
}

std::string DirectoryOf(const std::string& path) {
  // "/opt/app/host" gives "/opt/app", while "/host" leaves an empty folder and gets its separator
  // back as "/".
  const std::string::size_type end = path.find_last_of(platform::PathSeparators());
  if (end == std::string::npos) return {};
  std::string folder = path.substr(0, end);
  // A root (/ or C:\) keeps its separator.
  if (folder.empty() || folder.back() == ':') folder += path[end];
  return folder;
}

std::string ExecutableDirectory() { return DirectoryOf(platform::ExecutablePath()); }

std::string ModuleBesideExecutable() {
  std::string folder = ExecutableDirectory();
  // With no known folder the bare file name is returned, which OpenLibrary on POSIX takes from the
  // working directory.
  if (folder.empty()) return ModuleFileName();
  const std::string separators = platform::PathSeparators();
  // A root folder already ends in its separator: "/" must give "/stashbox.so", not two slashes.
  if (separators.find(folder.back()) == std::string::npos) folder += separators[0];
  return folder + ModuleFileName();
}

}  // namespace loader
