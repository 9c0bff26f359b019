// The file system calls of the reference host, one body per platform
// (platform_files_posix.cpp, platform_files_windows.cpp). Paths are the
// host's Windows-1252 text: UTF-8 for POSIX, UTF-16 for Windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace hostsim::platform {

bool IsSeparator(char c);
// The folder part of a path; "" for a path without one, which means the
// working directory.
std::string FolderOf(const std::string& path);
// "" is the working directory.
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);
// Creates an empty file, or empties an existing one; false at once,
// touching nothing, when the name holds anything but a regular file.
bool CreateEmptyFile(const std::string& path);
// Removes a regular file; false for anything else.
bool RemoveFile(const std::string& path);
// An existing regular file, unbuffered, for reading or for reading and
// writing, with its size; null for anything else of the name.
std::FILE* OpenFile(const std::string& path, bool forWriting, uint64_t* size);
bool SeekTo(std::FILE* file, uint64_t offset);

}  // namespace hostsim::platform
