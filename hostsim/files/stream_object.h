// A stream on one file, buffered through one window of the file so that
// many small reads and writes cost little. Open(kStreamRead, ...) reads
// from the start; Open(kStreamWrite, ...) reads and writes the existing
// file without emptying it. Positions are unsigned 32-bit offsets; the position cannot be set
// beyond the end of the file, and a write that would take the file past
// 4 GiB fails. Read and Write succeed only when every byte was moved.
//
// Written bytes reach the file when the window moves, on FinishWriting and
// on Close; a failure to write them back is answered there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/stream.h"
#include "hostsim/objects/objects.h"

namespace hostsim {

class StreamObject final : public HostObject<HostStream> {
 public:
  static constexpr size_t kWindowSize = 64 * 1024;

  StreamObject(HostState& state, std::string name, std::string path);
  ~StreamObject() override;

  HostStatus SBX_CALL Open(int32_t mode, int32_t flags) override;
  // Closes the stream also when a fault makes it answer a failure.
  HostStatus SBX_CALL Close() override;
  HostStatus SBX_CALL Read(void* buffer, uint32_t count, uint32_t* bytesRead) override;
  HostStatus SBX_CALL Write(const void* buffer, uint32_t count, uint32_t* bytesWritten) override;
  HostStatus SBX_CALL GetPosition(uint32_t* position) override;
  HostStatus SBX_CALL SetPosition(uint32_t position) override;
  HostStatus SBX_CALL FinishWriting() override;

 private:
  void lastReleased() override;
  bool SeekTo(uint64_t offset);
  bool flush();
  // Moves the window to start at `offset`, loading what the file has there.
  bool moveWindow(uint64_t offset);
  // Large reads and writes bypass the window; each answers the bytes done.
  size_t readDirect(uint8_t* out, size_t count);
  size_t writeDirect(const uint8_t* in, size_t count);
  bool closeFile();
  uint32_t readBytes(uint8_t* out, uint32_t count);
  uint32_t writeBytes(const uint8_t* in, uint32_t count);

  std::string path_;
  std::FILE* file_ = nullptr;
  bool writable_ = false;
  bool atStart_ = false;  // nothing read or written since Open
  uint64_t position_ = 0;
  uint64_t size_ = 0;  // the file's size, counting bytes not yet written back
  std::unique_ptr<uint8_t[]> window_;
  uint64_t windowStart_ = 0;
  size_t windowLength_ = 0;  // bytes of the window that hold the file
  bool dirty_ = false;
};

}  // namespace hostsim
