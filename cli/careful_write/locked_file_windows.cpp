#include "cli/careful_write/locked_file_windows.h"

#include <windows.h>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/platform/wide_text_windows.h"

namespace cli {
namespace {

constexpr DWORD kLockedByte = static_cast<DWORD>(kFileLockOffset);
constexpr std::chrono::milliseconds kPollInterval(20);

OVERLAPPED AtLockedByte() {
  OVERLAPPED at = {};
  at.Offset = kLockedByte;
  return at;
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION one, other;
  return GetFileInformationByHandle(a, &one) && GetFileInformationByHandle(b, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace

LockedFile::Outcome LockedFile::Lock(const std::string& path,
                                     std::chrono::steady_clock::time_point deadline,
                                     std::string* problem) {
  Release();
  // Read and write access, so that Wine takes a write lock; shared in every
  // way, so that the module reads the file and the new one replaces it while
  // the handle is open.
  HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *problem = WriteErrorText(GetLastError(), path);
    return Outcome::kFailed;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  for (;;) {
    OVERLAPPED at = AtLockedByte();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      return Outcome::kLocked;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      *problem = WriteErrorText(error, path);
      Release();
      return Outcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      Release();
      return Outcome::kBusy;
    }
    Sleep(static_cast<DWORD>(kPollInterval.count()));
  }
}

bool LockedFile::StillAt(const std::string& path) const {
  if (handle_ == -1) return false;
  // No access asked, so no other program's sharing refuses the look.
  HANDLE now = CreateFileW(WideFromUtf8(path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (now == INVALID_HANDLE_VALUE) return false;
  const bool same = SameFile(reinterpret_cast<HANDLE>(handle_), now);
  CloseHandle(now);
  return same;
}

void LockedFile::Release() {
  if (handle_ == -1) return;
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED at = AtLockedByte();
  UnlockFileEx(file, 0, 1, 0, &at);
  CloseHandle(file);
  handle_ = -1;
}

}  // namespace cli
