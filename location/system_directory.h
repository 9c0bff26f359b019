// The one operating-system call of the module: the folder that stands for
// the system directory of the preferences-folder option. On Windows it is
// the system directory; elsewhere the user's configuration folder
// ($XDG_CONFIG_HOME, else $HOME/.config).
//
// Kept free of host declarations so that the Windows body may include the
// operating system's headers.
#pragma once

#include <cstdint>

// Writes the directory, zero-terminated, into buffer and returns its length
// in characters. Returns 0 when there is no such directory; when it does
// not fit in size bytes, writes nothing and returns the size it would need,
// its terminating zero included.
uint32_t SystemDirectory(char* buffer, uint32_t size);

// The separator to put between the directory and a file name.
char SystemDirectorySeparator(const char* directory);
