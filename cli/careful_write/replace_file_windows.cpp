// Windows: the new file takes the old one's place with ReplaceFileW, which
// keeps what the old file carries there (its security descriptor, named
// streams, creation time), or under Wine with one rename; the old file's
// attributes (hidden, system, archive) are given to the new file first,
// since a rename keeps none. A
// symbolic link is followed and its target replaced, and a file of several
// hard links written in place, as on POSIX systems.
#include <io.h>
#include <windows.h>
// clang-format off
#include <aclapi.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/replace_file_windows.h"
#include "cli/careful_write/system_calls_windows.h"
#include "cli/platform/wide_text_windows.h"

namespace cli {
namespace {

// Windows renames no file that another process holds open, and a second
// writer looks at the file (its links, its attributes) before it waits for
// the lock, as a reader or a virus scanner may open it a moment: a rename
// refused as access denied or a sharing violation is tried again for up to
// two seconds before it counts.
template <typename Rename>
bool RenamedWhenFree(Rename rename) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    if (rename()) return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        std::chrono::steady_clock::now() >= deadline) {
      SetLastError(error);
      return false;
    }
    Sleep(20);
  }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a new file can be given and the old one's are kept of.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::string FolderOf(const std::string& path) {
  const size_t last = path.find_last_of("\\/");
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (last == std::string::npos) return drive ? path.substr(0, 2) : "";
  if (last == 0 || (drive && last == 2)) return path.substr(0, last + 1);
  return path.substr(0, last);
}

std::wstring Native(const std::string& folder) {
  return WideFromUtf8(folder.empty() ? "." : folder);
}

// A handle for looking at a file or folder: no access asked, so no other
// program's sharing refuses it.
HANDLE OpenToLook(const std::wstring& path) {
  return sys::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Copies `count` bytes at `offset` of one file to the same place in another.
bool CopyRange(HANDLE from, HANDLE to, LONGLONG offset, LONGLONG count) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  if (!sys::SetFilePointerEx(from, at, nullptr, FILE_BEGIN) ||
      !sys::SetFilePointerEx(to, at, nullptr, FILE_BEGIN)) {
    return false;
  }
  char buffer[1 << 16];
  while (count > 0) {
    const DWORD want = static_cast<DWORD>(count < LONGLONG{sizeof buffer} ? count : sizeof buffer);
    DWORD got = 0, put = 0;
    if (!sys::ReadFile(from, buffer, want, &got, nullptr)) return false;
    if (got == 0) break;
    SetLastError(ERROR_SUCCESS);
    if (!sys::WriteFile(to, buffer, got, &put, nullptr) || put != got) {
      // Wine answers a full disk with a short write and no error.
      if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_DISK_FULL);
      return false;
    }
    count -= got;
  }
  return true;
}

bool CutAt(HANDLE file, LONGLONG size) {
  LARGE_INTEGER at;
  at.QuadPart = size;
  return sys::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && sys::SetEndOfFile(file);
}

// Every name of a file with hard links must see the new value, which only a
// write into the file itself gives. The file takes its new length before
// the first old byte is overwritten: a longer value's bytes past the old
// end are written first, so that a full disk stops the write there and the
// file is cut back to what it was (Wine has no FileAllocationInfo to
// reserve the space with, and a longer end of file alone reserves nothing
// on a Unix file system); a shorter value's file is cut first, so that a
// cut that fails leaves it whole.
bool CopyInto(HANDLE from, const std::string& path, SystemFailure* failure) {
  HANDLE to = sys::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (to == INVALID_HANDLE_VALUE) {
    *failure = WindowsFailure(GetLastError(), "open the file for writing");
    return false;
  }
  const auto failed = [&](const char* doing, DWORD error, Left left) {
    CloseHandle(to);
    *failure = WindowsFailure(error, doing, left);
    return false;
  };
  LARGE_INTEGER newSize = {}, oldSize = {};
  if (!sys::GetFileSizeEx(from, &newSize) || !sys::GetFileSizeEx(to, &oldSize)) {
    return failed("look at the files", GetLastError(), Left::kAsItWas);
  }
  const LONGLONG size = newSize.QuadPart, old = oldSize.QuadPart;
  if (size > old && (!CopyRange(from, to, old, size - old) || !sys::FlushFileBuffers(to))) {
    const DWORD error = GetLastError();
    const bool cutBack = CutAt(to, old) && sys::FlushFileBuffers(to);
    return failed("write the file in place", error, cutBack ? Left::kAsItWas : Left::kPartNew);
  }
  if (size < old && !CutAt(to, size)) {
    return failed("write the file in place", GetLastError(), Left::kAsItWas);
  }
  if (!CopyRange(from, to, 0, std::min(old, size))) {
    return failed("write the file in place", GetLastError(), Left::kPartNew);
  }
  if (!sys::FlushFileBuffers(to)) {
    return failed("sync the file written in place", GetLastError(), Left::kPartNew);
  }
  CloseHandle(to);
  return true;
}

// Whether the new file has the old one's access list already. A rename
// gives the file the access of a new file (under Wine, the mode its
// server's umask makes, whatever this process's); a file whose access
// differs is written in place instead, which keeps its mode, owner and
// access list. (Giving the new file the old one's list is no cure: Wine
// turns a 644 file's list into mode 775.)
bool HasOldAccess(const std::wstring& old, const std::wstring& fresh) {
  PACL oldAcl = nullptr, newAcl = nullptr;
  PSECURITY_DESCRIPTOR oldDescriptor = nullptr, newDescriptor = nullptr;
  bool same = false;
  if (GetNamedSecurityInfoW(old.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &oldAcl, nullptr, &oldDescriptor) == ERROR_SUCCESS &&
      GetNamedSecurityInfoW(fresh.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &newAcl, nullptr, &newDescriptor) == ERROR_SUCCESS) {
    same = oldAcl == nullptr ? newAcl == nullptr
                             : newAcl != nullptr && newAcl->AclSize == oldAcl->AclSize &&
                                   std::memcmp(newAcl, oldAcl, oldAcl->AclSize) == 0;
  }
  if (oldDescriptor != nullptr) LocalFree(oldDescriptor);
  if (newDescriptor != nullptr) LocalFree(newDescriptor);
  return same;
}

}  // namespace

bool WalkToFile(const std::string& path, WalkedName* target, CallResult* problem) {
  if (IsReservedDeviceName(path)) {
    *problem = CallResult::Refused(
        "a reserved device name on Windows, not a file's name; choose another name", path);
    return false;
  }
  const std::wstring name = WideFromUtf8(path);
  const DWORD attributes = sys::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      *problem = CallResult::SystemRefused(WindowsFailure(error, "look at the file"), path);
      return false;
    }
    *target = {path, FolderOf(path), false, false};
    return true;
  }
  *target = {path, FolderOf(path), true, (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
  if (!target->regular) return true;
  // A symbolic link, or a name in a folder reached through one, leads
  // elsewhere: the file there is the one replaced, as on POSIX systems.
  HANDLE file = OpenToLook(name);
  if (file == INVALID_HANDLE_VALUE) return true;  // the write itself will tell
  std::wstring final;
  const bool found = FinalPathOf(file, &final);
  CloseHandle(file);
  if (found && !SamePath(final, FullPath(name))) {
    const std::string linked = Utf8FromWide(final);
    *target = {linked, FolderOf(linked), true, true};
  }
  return true;
}

bool MayWriteFile(const std::string& path) { return _waccess(WideFromUtf8(path).c_str(), 2) == 0; }

bool MayWriteFolder(const std::string& folder) {
  // Windows keeps no write bit on a folder; making the private folder tells.
  return IsFolder(folder);
}

bool IsFolder(const std::string& folder) {
  const DWORD attributes = sys::GetFileAttributesW(Native(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ReplaceWith(const WalkedName& target, const std::string& newFile,
                 const std::function<void()>& beforeRename, SystemFailure* failure) {
  const std::wstring fresh = WideFromUtf8(newFile);
  const std::wstring old = WideFromUtf8(target.path);
  // Until it is renamed over or written into, the old file is whole.
  const Left untouched = target.exists ? Left::kAsItWas : Left::kUnsaid;
  // Looked at before the new file is held open without sharing.
  const bool keptAccess = !RunsUnderWine() || !target.exists || HasOldAccess(old, fresh);
  HANDLE file = sys::CreateFileW(fresh.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *failure = WindowsFailure(GetLastError(), "open the new file", untouched);
    return false;
  }
  bool ok = sys::FlushFileBuffers(file) != 0;
  if (!ok) *failure = WindowsFailure(GetLastError(), "flush the new file", untouched);
  BY_HANDLE_FILE_INFORMATION oldInfo = {};
  if (ok && target.exists) {
    HANDLE look = OpenToLook(old);
    ok = look != INVALID_HANDLE_VALUE && sys::GetFileInformationByHandle(look, &oldInfo);
    if (!ok) *failure = WindowsFailure(GetLastError(), "look at the file", untouched);
    if (look != INVALID_HANDLE_VALUE) CloseHandle(look);
  }
  // Under Wine a rename gives the file the access a new file gets: a file
  // of other access is written in place, as hard-linked files are.
  const bool inPlace = ok && target.exists && (oldInfo.nNumberOfLinks > 1 || !keptAccess);
  if (inPlace) ok = CopyInto(file, target.path, failure);
  CloseHandle(file);
  if (!ok || inPlace) return ok;
  if (!target.exists) {
    // A name that something took meanwhile is not replaced.
    if (!RenamedWhenFree([&] {
          return sys::MoveFileExW(fresh.c_str(), old.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        })) {
      *failure = WindowsFailure(GetLastError(), "put the new file in place");
      return false;
    }
    return true;
  }
  const DWORD kept = oldInfo.dwFileAttributes & kKeptAttributes;
  sys::SetFileAttributesW(fresh.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  // The old file is whole and stays so from here: a reader that takes its
  // lock now reads all of it, or holds it open and so delays the rename.
  beforeRename();
  // Wine's ReplaceFileW moves the old file away, deletes it and only then
  // moves the new one in: killed between, it would leave no file, and a
  // reader meanwhile finds none. There MoveFileExW is one rename, and there
  // is no security descriptor or stream of the file's own to keep.
  const bool replaced = RenamedWhenFree([&] {
    return RunsUnderWine()
               ? sys::MoveFileExW(fresh.c_str(), old.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
               : sys::ReplaceFileW(FullPath(old).c_str(), FullPath(fresh).c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                   nullptr, nullptr) != 0;
  });
  if (!replaced) {
    DWORD error = GetLastError();
    // This user may write the file and make files in its folder (the new
    // one is there): a rename still refused as access denied is another
    // program's hold on the file.
    if (error == ERROR_ACCESS_DENIED && MayWriteFile(target.path)) error = ERROR_SHARING_VIOLATION;
    *failure = WindowsFailure(error, "replace the file", untouched);
    return false;
  }
  return true;
}

bool WriteInto(const WalkedName& target, const std::string& newFile, SystemFailure* failure) {
  HANDLE from = sys::CreateFileW(WideFromUtf8(newFile).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (from == INVALID_HANDLE_VALUE) {
    *failure = WindowsFailure(GetLastError(), "open the new file", Left::kAsItWas);
    return false;
  }
  const bool ok = CopyInto(from, target.path, failure);
  CloseHandle(from);
  return ok;
}

}  // namespace cli
