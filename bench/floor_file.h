// The host calls that the module's save and load make on their file on
// the way that succeeds, one for one (persist/FORMAT.md): what the floor
// pays for its file, since a module of this design cannot make fewer.
//
// Reaching the file: the file name asked of its value as text, a file2
// made, a pathname made on it, its text set, read back, stepped, checked
// and stepped back to text, the path set and the pathname released; the
// file2 released at the end. A save: Prepare, Exists, DeleteFile where the
// file exists, CreateFile, the stream got and opened for writing, the
// writes, FinishWriting, Close and Release. A load: Exists, the stream got
// and opened for reading, then the reads and moves that the caller makes,
// Close and Release.
#pragma once

#include <cstdint>

#include "host/file2.h"
#include "host/value.h"
#include "hostsim/host.h"

namespace bench {

class FloorFile {
 public:
  // name: the file name as the Lingo call passes it, a string value.
  FloorFile(hostsim::Host& host, const HostValue& name);
  ~FloorFile();
  FloorFile(const FloorFile&) = delete;
  FloorFile& operator=(const FloorFile&) = delete;

  // 0 once bound, else the step that failed (bench/host_file.h's codes).
  int status() const { return status_; }

  // Replaces the file; then Write as often as the save writes, and Finish.
  int Replace();
  int Write(const void* bytes, uint32_t size);
  // FinishWriting, Close and Release of the stream.
  int Finish();

  // Exists, the stream got and opened for reading from the start.
  int OpenForReading();
  int Read(void* out, uint32_t size);
  int SetPosition(uint32_t position);

 private:
  int CloseStream();

  HostFile2* file2_ = nullptr;
  HostStream* stream_ = nullptr;
  int status_ = 0;
};

}  // namespace bench
