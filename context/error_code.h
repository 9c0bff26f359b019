// The module's result codes. The save and load operations and everything
// below them return one; Call hands a nonzero one to Lingo as an integer.
// These numbers reach scripts and never change.
//
// ErrorCode is a type of its own so that a host status (host/status.h) can
// never pass for a result code, or the other way round, without a
// conversion written where it happens.
#pragma once

#include <compare>
#include <cstdint>

#include "host/status.h"

class ErrorCode {
 public:
  constexpr ErrorCode() = default;
  constexpr explicit ErrorCode(int32_t value) : value_(value) {}

  // Where a host status is the result as it stands (making an integer
  // value, binding the path): the number passes through unchanged.
  static constexpr ErrorCode FromHostStatus(HostStatus status) { return ErrorCode(status); }

  constexpr int32_t value() const { return value_; }
  // True for a failure, so that `if (ErrorCode e = Step()) return e;` reads
  // as "a failing step ends the operation".
  constexpr explicit operator bool() const { return value_ != 0; }
  friend constexpr auto operator<=>(ErrorCode, ErrorCode) = default;

 private:
  int32_t value_ = 0;
};

namespace error {
inline constexpr ErrorCode kOk{0};
// Values and lists.
inline constexpr ErrorCode kListAccess{5000};
inline constexpr ErrorCode kListAppend{5001};
inline constexpr ErrorCode kFromLingo{5002};
inline constexpr ErrorCode kToLingo{5003};
inline constexpr ErrorCode kRead{5004};
// Files and streams.
inline constexpr ErrorCode kDeleteFile{6000};
inline constexpr ErrorCode kCreateFile{6001};
inline constexpr ErrorCode kSetPathnameSpec{6002};  // never raised
inline constexpr ErrorCode kOpenStream{6003};
inline constexpr ErrorCode kWriteHeader{6004};
inline constexpr ErrorCode kPositionStream{6005};
inline constexpr ErrorCode kGetStreamPosition{6006};
inline constexpr ErrorCode kWrite{6007};
// The file's header.
inline constexpr ErrorCode kFileVersion{7000};
inline constexpr ErrorCode kHeaderSize{7001};
// Host objects for files and streams.
inline constexpr ErrorCode kCreateFile2{8000};
inline constexpr ErrorCode kCreatePathname{8001};
inline constexpr ErrorCode kCreateFileObject{8002};
inline constexpr ErrorCode kCreateStream{8003};
// Paths, files and memory.
inline constexpr ErrorCode kMemory{9000};
inline constexpr ErrorCode kResolvePath{9001};
inline constexpr ErrorCode kFileNotFound{9002};
inline constexpr ErrorCode kPathTooLong{9003};
inline constexpr ErrorCode kNoSystemDirectory{-11};
}  // namespace error
