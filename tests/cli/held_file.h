// A file held as the command's writers hold one on this platform: the
// exclusive lock of the byte at kFileLockOffset, taken at once or not at
// all, on a handle that also writes the file's bytes in place. For the
// test program hold_write_lock, which plays a writer that other programs'
// readers must wait for.
#pragma once

#include <memory>
#include <string>

class HeldFile {
 public:
  HeldFile();
  ~HeldFile();  // lets go of the lock
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Opens the existing file for reading and writing and locks it; false
  // with *problem when either fails, a writer already holding the lock too.
  bool Lock(const std::string& path, std::string* problem);
  // The file's bytes become `bytes`, written from the start and cut there.
  bool Write(const std::string& bytes, std::string* problem);

  struct Handle;

 private:
  std::unique_ptr<Handle> handle_;
};
