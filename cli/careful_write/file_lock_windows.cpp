/*
 * Takes the folder's lock through a file of fixed name inside it, trying again at a fixed interval
 * until a deadline. The handle is stored before the first try, so the destructor closes it even
 * after kBusy or kFailed.
 */
#include <windows.h>

#include "cli/careful_write/file_lock.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/platform/windows_text.h"

namespace cli {
namespace {

constexpr std::chrono::milliseconds kPollInterval(20);

}  // namespace

FolderLock::~FolderLock() {
  if (handle_ == -1) return;
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  // Offset 0 and the same length as in Lock: an unlock must name exactly the range that was
  // locked.
  OVERLAPPED whole = {};
  UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
}

FolderLock::Outcome FolderLock::Lock(const std::string& folder, std::chrono::milliseconds wait,
                                     std::string* problem) {
  std::wstring name = WideFromUtf8(folder);
  // An empty folder stays empty, which leaves a name relative to the working folder. "C:" gets no
  // backslash either, since "C:\" would mean the drive's root and not its current folder.
  if (!name.empty() && name.back() != L'\\' && name.back() != L'/' && name.back() != L':') {
    name += L'\\';
  }
  name += WideFromUtf8(std::string(kWriteLockFileName));
  // Every writer opens the same file and shares it; only the lock on its
  // bytes is exclusive. The file stays for the next writer, empty.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *problem = WindowsErrorText(GetLastError());
    return Outcome::kFailed;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // The range starts at byte 0 and may reach past the end of the file, so even an empty file can
    // be locked.
    OVERLAPPED whole = {};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole)) {
      return Outcome::kLocked;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      *problem = WindowsErrorText(error);
      return Outcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::kBusy;
    Sleep(static_cast<DWORD>(kPollInterval.count()));
  }
}

}  // namespace cli
