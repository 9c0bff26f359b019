/*
 * Keeps the system's functions in a constant table and hands out a changeable copy of it, which
 * RestoreCarefulCalls overwrites whole.
 */
#include "cli/careful_write/system_calls_windows.h"

namespace cli {
namespace {

// Filled by position: FlushFileBuffers and SetEndOfFile share one type, so swapping them would
// still compile.
constexpr WindowsCarefulCalls kSystemCalls = {
    ::CreateFileW,        ::ReadFile,           ::WriteFile,        ::FlushFileBuffers,
    ::SetFilePointerEx,   ::SetEndOfFile,       ::GetFileSizeEx,    ::GetFileInformationByHandle,
    ::GetFileAttributesW, ::SetFileAttributesW, ::MoveFileExW,      ::ReplaceFileW,
    ::LockFileEx,         ::UnlockFileEx,       ::CreateDirectoryW, ::DeleteFileW,
    ::RemoveDirectoryW,
};

}  // namespace

WindowsCarefulCalls& CarefulCalls() {
  static WindowsCarefulCalls calls = kSystemCalls;
  return calls;
}

void RestoreCarefulCalls() { CarefulCalls() = kSystemCalls; }

}  // namespace cli
