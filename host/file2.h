// [host imp] The file2 object: one file of the file system, by path.
#pragma once

#include "host/pathname.h"
#include "host/stream.h"
#include "host/unknown.h"

// The mode the module asks a file's stream with: the host's own number.
inline constexpr int32_t kFileStreamMode = 0;

class HostFile2 : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL SetPath(HostPathname* pathname) = 0;
  virtual HostStatus SBX_CALL NewPathname(/*out*/ HostPathname** pathname) = 0;
  // Stores a stream on the file (one reference), or null.
  virtual HostStatus SBX_CALL GetStream(int32_t mode, /*out*/ HostStream** stream) = 0;
  virtual HostStatus SBX_CALL Prepare() = 0;
  // Returns nonzero when a file of the path exists; not a status.
  virtual int32_t SBX_CALL Exists() = 0;
  virtual HostStatus SBX_CALL CreateFile() = 0;
  virtual HostStatus SBX_CALL DeleteFile() = 0;

 protected:
  ~HostFile2() = default;
};
