/*
 * Guards one file through a lock on a single byte of it, which LockedFile takes exclusively and
 * ReaderLock takes shared. Both open the file by name, poll until the deadline and undo their work
 * in Release. A file can be replaced under its name while its lock is awaited: LockedFile leaves
 * that check to a call of StillAt, while ReaderLock makes it itself and opens the name again. The
 * process also records its exclusive file locks and counts its folder locks, so that a reader does
 * not wait for a lock its own process holds.
 */
#include "cli/careful_write/locked_file_windows.h"

#include <windows.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/system_calls_windows.h"
#include "cli/platform/wide_text_windows.h"

namespace cli {
namespace {

constexpr DWORD kLockedByte = static_cast<DWORD>(kFileLockOffset);
constexpr std::chrono::milliseconds kPollInterval(20);

// Lock and unlock must name the same range, so both take it from here. OffsetHigh stays zero,
// which means that the offset has to fit in 32 bits.
OVERLAPPED AtLockedByte() {
  OVERLAPPED at = {};
  at.Offset = kLockedByte;
  return at;
}

using FileId = std::tuple<DWORD, DWORD, DWORD>;  // volume, index high, low

bool IdOf(HANDLE file, FileId* id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!sys::GetFileInformationByHandle(file, &info)) return false;
  *id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

// The files whose lock this process holds, and how many folders' locks.
std::vector<FileId>& HeldFiles() {
  static std::vector<FileId> held;
  return held;
}
int heldFolders = 0;

// The handle must still be open, since the entry is found by the file's identity and not by the
// handle's value; Release therefore calls this before CloseHandle.
void NoteFileLock(HANDLE file, bool held) {
  FileId id;
  if (!IdOf(file, &id)) id = {0, 0, 0};  // still counted as a lock held
  std::vector<FileId>& files = HeldFiles();
  if (held) {
    files.push_back(id);
  } else if (const auto at = std::find(files.begin(), files.end(), id); at != files.end()) {
    files.erase(at);
  }
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION one, other;
  return sys::GetFileInformationByHandle(a, &one) && sys::GetFileInformationByHandle(b, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Opens of a name whose file is replaced while a reader awaits the lock.
constexpr int kMaxReaderOpens = 5;

// Whether the name now leads to another file than the one at `held`.
bool ReplacedSince(const std::wstring& name, HANDLE held) {
  HANDLE now = sys::CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  // When the name cannot be opened, the reader keeps the file it has already locked.
  if (now == INVALID_HANDLE_VALUE) return false;
  const bool replaced = !SameFile(now, held);
  CloseHandle(now);
  return replaced;
}

}  // namespace

LockedFile::Outcome LockedFile::Lock(const std::string& path,
                                     std::chrono::steady_clock::time_point deadline,
                                     SystemFailure* failure) {
  Release();
  // Read and write access, so that Wine takes a write lock; shared in every
  // way, so that the module reads the file and the new one replaces it while
  // the handle is open.
  HANDLE file = sys::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *failure = WindowsFailure(GetLastError(), {});
    return Outcome::kFailed;
  }
  // Stored before the lock is won, so that Release closes the handle on the failing paths; locked_
  // is still false then, and nothing is unlocked.
  handle_ = reinterpret_cast<intptr_t>(file);
  for (;;) {
    OVERLAPPED at = AtLockedByte();
    if (sys::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      locked_ = true;
      NoteFileLock(file, true);
      return Outcome::kLocked;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      *failure = WindowsFailure(error, {});
      Release();
      return Outcome::kFailed;
    }
    // Tested after an attempt, so even a deadline already past gets one try. With 50 ms to wait,
    // the tries fall at about 0, 20, 40 and 60 ms, and a failure of the last gives kBusy.
    if (std::chrono::steady_clock::now() >= deadline) {
      Release();
      return Outcome::kBusy;
    }
    Sleep(static_cast<DWORD>(kPollInterval.count()));
  }
}

// A lock won after a wait may be on a file that has since been replaced. False says that the name
// now leads elsewhere, or that this could not be determined.
bool LockedFile::StillAt(const std::string& path) const {
  if (handle_ == -1) return false;
  // No access asked, so no other program's sharing refuses the look.
  HANDLE now = sys::CreateFileW(WideFromUtf8(path).c_str(), 0,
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
  if (locked_) {
    NoteFileLock(file, false);
    OVERLAPPED at = AtLockedByte();
    sys::UnlockFileEx(file, 0, 1, 0, &at);
    locked_ = false;
  }
  CloseHandle(file);
  handle_ = -1;
}

ReaderLock::Outcome ReaderLock::Lock(const std::string& path, bool tryOnce,
                                     std::chrono::steady_clock::time_point deadline,
                                     SystemFailure* failure) {
  Release();
  const std::wstring name = WideFromUtf8(path);
  for (int opens = 1;; ++opens) {
    HANDLE file = sys::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Outcome::kNone;
    handle_ = reinterpret_cast<intptr_t>(file);
    // Windows ties a lock to the handle that took it, so a shared request here would conflict with
    // this process's own exclusive lock and wait in vain until the deadline.
    if (GetFileType(file) != FILE_TYPE_DISK || HoldsFileLockOf(handle_)) {
      Release();
      return Outcome::kNone;
    }
    for (;;) {
      OVERLAPPED at = AtLockedByte();
      if (sys::LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
      const DWORD error = GetLastError();
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
        *failure = WindowsFailure(error, {});
        Release();
        return Outcome::kFailed;
      }
      if (tryOnce || std::chrono::steady_clock::now() >= deadline) {
        Release();
        return Outcome::kBusy;
      }
      Sleep(static_cast<DWORD>(kPollInterval.count()));
    }
    // Set before the name is looked at again, so that the Release below also unlocks.
    locked_ = true;
    // A file that a writer replaced while the lock was awaited is old: the
    // name's new file is read instead.
    if (opens >= kMaxReaderOpens || !ReplacedSince(name, file)) return Outcome::kLocked;
    // The next open gets no new deadline. Replacement is checked after opens 1 to 4 and the fifth
    // file is kept unchecked, so a name that is replaced again and again cannot keep the loop
    // going.
    Release();
  }
}

void ReaderLock::Release() {
  if (handle_ == -1) return;
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  if (locked_) {
    // HeldFiles is left alone, since shared locks are not recorded there.
    OVERLAPPED at = AtLockedByte();
    sys::UnlockFileEx(file, 0, 1, 0, &at);
    locked_ = false;
  }
  CloseHandle(file);
  handle_ = -1;
}

bool HoldsFileLockOf(intptr_t handle) {
  FileId id;
  const std::vector<FileId>& files = HeldFiles();
  return IdOf(reinterpret_cast<HANDLE>(handle), &id) &&
         std::find(files.begin(), files.end(), id) != files.end();
}

bool HoldsAnyWriteLock() { return !HeldFiles().empty() || heldFolders > 0; }

// Calls come in pairs: FolderLock passes true once it has locked, and false in its destructor if
// it had. An unpaired call would leave HoldsAnyWriteLock with a wrong count.
void NoteFolderLock(bool held) { heldFolders += held ? 1 : -1; }

}  // namespace cli
