// The host's file objects for one file, reached the way a module reaches
// them: a file2 from the callback, bound to the path through a pathname,
// and a stream on it. Two sets of steps: the module's own, and the least
// that any module must take.
#pragma once

#include <cstdint>
#include <string>

#include "host/file2.h"
#include "hostsim/host.h"

namespace bench {

enum class FileSteps {
  // As the module: the pathname checked and stepped, the file asked
  // whether it exists, the stream finished before it is closed.
  kLikeModule,
  // Only what reaching the file needs: a path bound, the old file deleted
  // and a new one made for a save, a stream opened and closed.
  kLeast,
};

// Codes of the step that failed; 0 is success.
enum FileStepFailure : int {
  kFile2Failed = 101,
  kPathnameFailed,
  kReplaceFailed,
  kStreamFailed,
  kOpenFailed,
  kWriteFailed,
  kReadFailed,
  kCloseFailed,
  kMemoryFailed,
};

// A file2 bound to one path, given back when this ends.
class HostFile {
 public:
  HostFile(hostsim::Host& host, const std::string& path, FileSteps steps);
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // 0 once bound, else the step that failed.
  int status() const { return status_; }

  // Replaces the file with `size` bytes in one write.
  int Replace(const void* bytes, uint32_t size);
  // Opens a stream for reading from the start; Close gives it back.
  int OpenForReading();
  int Read(void* out, uint32_t size);
  int Close();

 private:
  hostsim::Host& host_;
  FileSteps steps_;
  HostFile2* file2_ = nullptr;
  HostStream* stream_ = nullptr;
  int status_ = 0;
};

}  // namespace bench
