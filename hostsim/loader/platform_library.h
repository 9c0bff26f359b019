// The operating system's side of loading a library at run time. Kept free of
// host declarations, so that the Windows body may include <windows.h>.
#pragma once

#include <string>

namespace loader::platform {

// Opens the library file at path (UTF-8). Returns null on failure, with the
// system's reason in *error.
void* OpenLibrary(const std::string& path, std::string* error);

// The address of the exported function name, or null.
void* FindFunction(void* library, const char* name);

void CloseLibrary(void* library);

// Full path of the running program (UTF-8), or empty.
std::string ExecutablePath();

// The characters that separate folders in a path, the preferred one first.
const char* PathSeparators();

}  // namespace loader::platform
