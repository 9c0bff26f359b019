// Windows: the command's marked folders (marked_folder_windows.h).
#include "cli/careful_write/marked_folder_windows.h"

#include <windows.h>

#include <cerrno>
#include <random>
#include <string>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/system_calls_windows.h"
#include "cli/platform/wide_text_windows.h"

namespace cli {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string InFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  const char last = folder.back();
  return folder + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + std::string(name);
}

HANDLE OpenToLook(const std::wstring& path) {
  return sys::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What the console handler needs to remove the private folders; it runs on
// a thread of its own when Ctrl+C or Ctrl+Break ends the command.
struct Armed {
  std::wstring folder;
  std::wstring file;
  std::wstring also;
  std::wstring mark;
  HANDLE handle = INVALID_HANDLE_VALUE;
  volatile LONG armed = 0;
};
constexpr int kSlots = 4;
Armed gArmed[kSlots];

bool Gone(const std::wstring& path) {
  if (path.empty()) return true;
  sys::DeleteFileW(path.c_str());
  const DWORD attributes = sys::GetFileAttributesW(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The new file first: the module may hold it open still, and then the
// folder keeps its mark, for the next run to remove it by.
void RemoveArmedFolder(Armed& armed) {
  const bool emptied = Gone(armed.file) && Gone(armed.also);
  if (armed.handle != INVALID_HANDLE_VALUE) CloseHandle(armed.handle);
  armed.handle = INVALID_HANDLE_VALUE;
  if (!emptied) return;
  sys::DeleteFileW(armed.mark.c_str());
  sys::RemoveDirectoryW(armed.folder.c_str());
}

BOOL WINAPI RemoveOnControl(DWORD /*event*/) {
  for (Armed& armed : gArmed) {
    if (InterlockedCompareExchange(&armed.armed, 0, 1) == 1) RemoveArmedFolder(armed);
  }
  return FALSE;  // the next handler ends the process
}

std::string MarkText(std::string_view also) {
  std::string text(kPrivateMarkLine);
  if (!also.empty()) text += "also " + std::string(also) + "\n";
  return text;
}

// The other name a mark of the command's own gives, "" for none; false
// when the text is not such a mark.
bool ReadMark(std::string_view text, std::string* also) {
  if (!text.starts_with(kPrivateMarkLine)) return false;
  std::string_view rest = text.substr(kPrivateMarkLine.size());
  also->clear();
  if (rest.empty()) return true;
  constexpr std::string_view kAlso = "also ";
  if (!rest.starts_with(kAlso) || rest.back() != '\n') return false;
  const std::string_view name = rest.substr(kAlso.size(), rest.size() - kAlso.size() - 1);
  if (name.empty() || name == "." || name == ".." || name == kPrivateMarkName ||
      name.find_first_of("/\\:\n") != std::string_view::npos) {
    return false;
  }
  *also = name;
  return true;
}

bool LockWhole(HANDLE file) {
  OVERLAPPED whole = {};
  return sys::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, &whole) != 0;
}

// The mark, made first in a new private folder and held locked while the
// write lives: the next writer knows the folder for the command's own by it,
// and for a leftover only once the lock is free.
HANDLE MakeMark(const std::wstring& mark, std::string_view also) {
  const std::string text = MarkText(also);
  HANDLE file = sys::CreateFileW(mark.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  DWORD put = 0;
  if (!LockWhole(file) ||
      !sys::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) ||
      put != text.size()) {
    CloseHandle(file);
    sys::DeleteFileW(mark.c_str());
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// The leftover's mark when it is one of ours that no running write holds,
// opened and locked; INVALID_HANDLE_VALUE otherwise.
HANDLE TakeLeftoverMark(const std::wstring& folder, std::string* also) {
  const std::wstring mark = folder + L"\\" + WideFromUtf8(std::string(kPrivateMarkName));
  HANDLE file = sys::CreateFileW(mark.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info;
  std::wstring opened, folderPath;
  HANDLE folderHandle = OpenToLook(folder);
  const bool folderFound =
      folderHandle != INVALID_HANDLE_VALUE && FinalPathOf(folderHandle, &folderPath);
  if (folderHandle != INVALID_HANDLE_VALUE) CloseHandle(folderHandle);
  char line[512] = {};
  DWORD got = 0;
  // A mark that leads elsewhere is a link, not the command's; where the
  // system cannot say (Wine beyond 260 characters), the mark is taken as
  // it is.
  const bool here =
      !folderFound || !FinalPathOf(file, &opened) ||
      SamePath(opened, folderPath + L"\\" + WideFromUtf8(std::string(kPrivateMarkName)));
  const bool ours =
      sys::GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      info.nNumberOfLinks == 1 && here && LockWhole(file) &&
      sys::ReadFile(file, line, sizeof line, &got, nullptr) && got < sizeof line &&
      ReadMark(std::string_view(line, got), also);
  if (!ours) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool IsRegularFileAt(const std::wstring& path) {
  const DWORD attributes = sys::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Whether the folder holds nothing but the mark, the new file and `also`,
// each a regular file.
bool HoldsOnly(const std::wstring& folder, const std::string& also) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool only = true;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name == "." || name == "..") continue;
    only =
        only && (name == kPrivateMarkName || name == kPrivateFileName || name == also) &&
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return only;
}

bool IsOurs(const std::string& name, std::string_view prefix) {
  return prefix == kTemporaryFolderPrefix ? IsTemporaryFolderName(name)
                                          : IsLeftoverPrivateFolder(name);
}

}  // namespace

MarkedFolder::~MarkedFolder() { Remove(); }

bool MarkedFolder::Make(const std::string& parent, SystemFailure* failure, std::string_view prefix,
                        std::string_view also) {
  if (prefix.empty()) prefix = kPrivateFolderPrefix;
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  int slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i) {
    if (gArmed[i].armed == 0 && gArmed[i].handle == INVALID_HANDLE_VALUE) slot = i;
  }
  if (slot < 0) {  // more folders at once than Ctrl+C could remove
    *failure = StepFailed(EMFILE, "make a private folder");
    return false;
  }
  Armed& armed = gArmed[slot];
  // As mkdtemp does: six letters or digits, and a name that exists already
  // is never taken over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const std::string folder = InFolder(parent, name);
    if (sys::CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr)) {
      folder_ = folder;
      file_ = InFolder(folder_, kPrivateFileName);
      armed.folder = WideFromUtf8(folder_);
      armed.file = WideFromUtf8(file_);
      armed.also = also.empty() ? std::wstring() : WideFromUtf8(InFolder(folder_, also));
      armed.mark = WideFromUtf8(InFolder(folder_, kPrivateMarkName));
      armed.handle = MakeMark(armed.mark, also);
      if (armed.handle == INVALID_HANDLE_VALUE) {
        *failure = WindowsFailure(GetLastError(), "mark the private folder");
        sys::RemoveDirectoryW(armed.folder.c_str());
        folder_.clear();
        return false;
      }
      slot_ = slot;
      InterlockedExchange(&armed.armed, 1);
      SetConsoleCtrlHandler(RemoveOnControl, TRUE);
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  *failure = WindowsFailure(GetLastError(), "make a private folder");
  return false;
}

void MarkedFolder::Keep() {
  if (folder_.empty() || slot_ < 0) return;
  Armed& armed = gArmed[slot_];
  if (InterlockedCompareExchange(&armed.armed, 0, 1) == 1) {
    CloseHandle(armed.handle);
    armed.handle = INVALID_HANDLE_VALUE;
    sys::DeleteFileW(armed.mark.c_str());
  }
  folder_.clear();
  slot_ = -1;
}

void MarkedFolder::Remove() {
  if (folder_.empty() || slot_ < 0) return;
  Armed& armed = gArmed[slot_];
  if (InterlockedCompareExchange(&armed.armed, 0, 1) == 1) RemoveArmedFolder(armed);
  armed.handle = INVALID_HANDLE_VALUE;
  folder_.clear();
  slot_ = -1;
}

void RemoveLeftoverFolders(const std::string& folder, std::string_view prefix) {
  if (prefix.empty()) prefix = kPrivateFolderPrefix;
  WIN32_FIND_DATAW found;
  const std::wstring pattern = WideFromUtf8(InFolder(folder, std::string(prefix) + "*"));
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (!IsOurs(name, prefix) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      continue;
    }
    // Only a folder that the command marked, whose run is gone, and that
    // holds only what the command put there: a user's own folder of that
    // name has no mark, and a running command holds its mark locked.
    const std::wstring leftover = WideFromUtf8(InFolder(folder, name));
    std::string also;
    HANDLE mark = TakeLeftoverMark(leftover, &also);
    if (mark == INVALID_HANDLE_VALUE) continue;
    if (!HoldsOnly(leftover, also)) {
      CloseHandle(mark);
      continue;
    }
    for (const std::string& made : {std::string(kPrivateFileName), also}) {
      if (made.empty()) continue;
      const std::wstring file = leftover + L"\\" + WideFromUtf8(made);
      if (IsRegularFileAt(file)) sys::DeleteFileW(file.c_str());
    }
    CloseHandle(mark);
    sys::DeleteFileW((leftover + L"\\" + WideFromUtf8(std::string(kPrivateMarkName))).c_str());
    sys::RemoveDirectoryW(leftover.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace cli
