// Windows cannot lock a folder (nor can Wine), so the folder's lock is a
// LockFileEx on the whole of a fixed-name file in it, which Wine turns into
// the POSIX lock that the Linux build also takes when it finds that file.
// The file is opened only where it is a regular file of that very name:
// never through a link, never a folder, and never created at a link's
// target.
#include "cli/careful_write/folder_lock_windows.h"

#include <windows.h>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/locked_file_windows.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/system_calls_windows.h"
#include "cli/platform/wide_text_windows.h"

namespace cli {
namespace {

constexpr std::chrono::milliseconds kPollInterval(20);
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  const wchar_t last = folder.back();
  return folder + (last == L'\\' || last == L'/' || last == L':' ? L"" : L"\\") + name;
}

// The folder's own place, links followed, for telling whether the lock
// file is a link itself.
bool FolderFinalPath(const std::wstring& folder, std::wstring* path) {
  HANDLE handle = sys::CreateFileW(folder.empty() ? L"." : folder.c_str(), 0, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool found = FinalPathOf(handle, path);
  CloseHandle(handle);
  return found;
}

const char kNotTheLockFile[] =
    " is not a regular file of the command's; remove it so that writers can lock the folder";

// The lock file, opened or made, or INVALID_HANDLE_VALUE with *problem or
// *failure.
HANDLE OpenLockFile(const std::wstring& folder, std::string* problem, SystemFailure* failure) {
  const std::wstring lockName = WideFromUtf8(std::string(kWriteLockFileName));
  const std::wstring name = InFolder(folder, lockName);
  const std::string shownName = std::string(kWriteLockFileName);
  HANDLE file = INVALID_HANDLE_VALUE;
  // A dangling link is no file to OPEN_EXISTING and a name that exists to
  // CREATE_NEW: after a second try either way, it is refused.
  for (int attempt = 0; attempt < 2 && file == INVALID_HANDLE_VALUE; ++attempt) {
    const DWORD attributes = sys::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      *problem = shownName + kNotTheLockFile;
      return INVALID_HANDLE_VALUE;
    }
    file = sys::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      *failure = WindowsFailure(GetLastError(), {});
      return INVALID_HANDLE_VALUE;
    }
    file =
        sys::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      *failure = WindowsFailure(GetLastError(), {});
      return INVALID_HANDLE_VALUE;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    *problem = shownName + kNotTheLockFile;
    return INVALID_HANDLE_VALUE;
  }
  // Wine follows a Unix symbolic link even with FILE_FLAG_OPEN_REPARSE_POINT
  // and shows it as a plain file; where the handle leads tells.
  BY_HANDLE_FILE_INFORMATION info;
  std::wstring folderPath, opened;
  const bool regular =
      sys::GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      GetFileType(file) == FILE_TYPE_DISK;
  // Where the system cannot say (Wine, for a path of more than 260
  // characters), the file is taken as it is.
  const bool here = !FolderFinalPath(folder, &folderPath) || !FinalPathOf(file, &opened) ||
                    SamePath(opened, InFolder(folderPath, lockName));
  if (!regular || !here) {
    CloseHandle(file);
    *problem = shownName + kNotTheLockFile;
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

FolderLock::~FolderLock() {
  if (handle_ == -1) return;
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  if (locked_) NoteFolderLock(false);
  OVERLAPPED whole = {};
  sys::UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
}

FolderLock::Outcome FolderLock::Lock(const std::string& folder, std::chrono::milliseconds wait,
                                     std::string* refusal, SystemFailure* failure) {
  // Every writer opens the same file and shares it; only the lock on its
  // bytes is exclusive. The file stays for the next writer, empty.
  HANDLE file = OpenLockFile(WideFromUtf8(folder), refusal, failure);
  if (file == INVALID_HANDLE_VALUE) return Outcome::kFailed;
  handle_ = reinterpret_cast<intptr_t>(file);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED whole = {};
    if (sys::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                        MAXDWORD, &whole)) {
      locked_ = true;
      NoteFolderLock(true);
      return Outcome::kLocked;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      *failure = WindowsFailure(error, {});
      return Outcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::kBusy;
    Sleep(static_cast<DWORD>(kPollInterval.count()));
  }
}

}  // namespace cli
