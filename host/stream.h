// [host imp] A stream on a file. Positions are unsigned 32-bit offsets from
// the start of the file.
#pragma once

#include "host/unknown.h"

// The open modes and flag that the module passes: the host's own numbers.
inline constexpr int32_t kStreamRead = 0;   // reading, from the start of the file
inline constexpr int32_t kStreamWrite = 2;  // writing
inline constexpr int32_t kStreamOpenFlags = 1;

class HostStream : public HostUnknown {
 public:
  // Open(kStreamWrite, kStreamOpenFlags) opens for writing,
  // Open(kStreamRead, kStreamOpenFlags) for reading from the start.
  virtual HostStatus SBX_CALL Open(int32_t mode, int32_t flags) = 0;
  virtual HostStatus SBX_CALL Close() = 0;
  // Succeeds only when all count bytes were read. bytesRead may be null.
  virtual HostStatus SBX_CALL Read(void* buffer, uint32_t count, /*out*/ uint32_t* bytesRead) = 0;
  // Succeeds only when all count bytes were written. bytesWritten may be null.
  virtual HostStatus SBX_CALL Write(const void* buffer, uint32_t count,
                                    /*out*/ uint32_t* bytesWritten) = 0;
  virtual HostStatus SBX_CALL GetPosition(/*out*/ uint32_t* position) = 0;
  virtual HostStatus SBX_CALL SetPosition(uint32_t position) = 0;
  virtual HostStatus SBX_CALL FinishWriting() = 0;

 protected:
  ~HostStream() = default;
};
