#include <windows.h>

#include "location/system_directory.h"

uint32_t SystemDirectory(char* buffer, uint32_t size) { return GetSystemDirectoryA(buffer, size); }

// The directory's third character: the backslash after the drive of a path
// such as C:\WINDOWS\SYSTEM.
char SystemDirectorySeparator(const char* directory) { return directory[2]; }
