// Files that the reference host keeps in memory instead of on the disk: a
// program that hands the module a file's bytes, or wants the bytes the
// module saves, names a path to be served from memory, and every file
// object and stream of that exact path sees the bytes kept here. The module
// makes the same calls as for a file on the disk (Exists, DeleteFile,
// CreateFile, streams that read and write, seek and grow the file).
//
// Only where the C library can make a stream of program memory (POSIX
// systems with fopencookie); elsewhere Available() is false and no path is
// served.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace hostsim {

class MemoryFiles {
 public:
  static bool Available();

  // From now on the path is served from memory: a file holding `bytes`,
  // or no file at all without them. False, serving nothing, where memory
  // files are not Available.
  bool Serve(const std::string& path, std::optional<std::string> bytes);
  // Hands over the bytes of the served file, leaving none there; nothing
  // when no file is there now.
  std::optional<std::string> Take(const std::string& path);
  // Forgets the path: the file system serves it again.
  void Stop(const std::string& path) { files_.erase(path); }

  bool Serves(const std::string& path) const { return files_.count(path) != 0; }

  // As the platform's calls of the same names (hostsim/files/platform_files.h),
  // for a path that Serves.
  bool IsRegularFile(const std::string& path) const;
  bool CreateEmptyFile(const std::string& path);
  bool RemoveFile(const std::string& path);
  // An unbuffered stream on the file's bytes that reads, writes, seeks and
  // grows them; null when there is no file.
  std::FILE* OpenFile(const std::string& path, bool forWriting, uint64_t* size);

  // A stream keeps its file's bytes alive even when the path is removed.
  struct Body {
    std::string bytes;
  };

 private:
  std::map<std::string, std::shared_ptr<Body>> files_;  // null: served, no file there
};

}  // namespace hostsim
