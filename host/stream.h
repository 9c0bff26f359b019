// [host imp] A stream on a file. Positions are unsigned 32-bit offsets from
// the start of the file.
#pragma once

#include "host/unknown.h"

class HostStream : public HostUnknown {
 public:
  // (2, 1) opens for writing, (0, 1) for reading from the start.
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
