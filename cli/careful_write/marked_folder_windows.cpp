// Windows: the command's marked folders (marked_folder_windows.h).
#include "cli/careful_write/marked_folder_windows.h"

#include <windows.h>

#include <random>
#include <string>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/private_write_names.h"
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
  return CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

// What the console handler needs to remove the private folder; it runs on a
// thread of its own when Ctrl+C or Ctrl+Break ends the command.
std::wstring gHandlerFolder;
std::wstring gHandlerFile;
std::wstring gHandlerMark;
HANDLE gMark = INVALID_HANDLE_VALUE;
volatile LONG gHandlerArmed = 0;

void RemoveArmedFolder() {
  DeleteFileW(gHandlerFile.c_str());
  if (gMark != INVALID_HANDLE_VALUE) CloseHandle(gMark);
  gMark = INVALID_HANDLE_VALUE;
  DeleteFileW(gHandlerMark.c_str());
  RemoveDirectoryW(gHandlerFolder.c_str());
}

BOOL WINAPI RemoveOnControl(DWORD /*event*/) {
  if (InterlockedCompareExchange(&gHandlerArmed, 0, 1) == 1) RemoveArmedFolder();
  return FALSE;  // the default handler ends the process
}

bool LockWhole(HANDLE file) {
  OVERLAPPED whole = {};
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole) != 0;
}

// The mark, made first in a new private folder and held locked while the
// write lives: the next writer knows the folder for the command's own by it,
// and for a leftover only once the lock is free.
HANDLE MakeMark(const std::wstring& mark) {
  HANDLE file =
      CreateFileW(mark.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  DWORD put = 0;
  if (!LockWhole(file) ||
      !WriteFile(file, kPrivateMarkLine.data(), static_cast<DWORD>(kPrivateMarkLine.size()), &put,
                 nullptr) ||
      put != kPrivateMarkLine.size()) {
    CloseHandle(file);
    DeleteFileW(mark.c_str());
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// The leftover's mark when it is one of ours that no running write holds,
// opened and locked; INVALID_HANDLE_VALUE otherwise.
HANDLE TakeLeftoverMark(const std::wstring& folder) {
  const std::wstring mark = folder + L"\\" + WideFromUtf8(std::string(kPrivateMarkName));
  HANDLE file = CreateFileW(mark.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info;
  std::wstring opened, folderPath;
  HANDLE folderHandle = OpenToLook(folder);
  const bool folderFound =
      folderHandle != INVALID_HANDLE_VALUE && FinalPathOf(folderHandle, &folderPath);
  if (folderHandle != INVALID_HANDLE_VALUE) CloseHandle(folderHandle);
  char line[64] = {};
  DWORD got = 0;
  // A mark that leads elsewhere is a link, not the command's; where the
  // system cannot say (Wine beyond 260 characters), the mark is taken as
  // it is.
  const bool here =
      !folderFound || !FinalPathOf(file, &opened) ||
      SamePath(opened, folderPath + L"\\" + WideFromUtf8(std::string(kPrivateMarkName)));
  const bool ours =
      GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      info.nNumberOfLinks == 1 && here && LockWhole(file) &&
      ReadFile(file, line, sizeof line, &got, nullptr) &&
      std::string_view(line, got).starts_with(kPrivateMarkLine);
  if (!ours) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool IsRegularFileAt(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

MarkedFolder::~MarkedFolder() { Remove(); }

bool MarkedFolder::Make(const std::string& parent, std::string* problem) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // As mkdtemp does: six letters or digits, and a name that exists already
  // is never taken over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(kPrivateFolderPrefix);
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const std::string folder = InFolder(parent, name);
    if (CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr)) {
      folder_ = folder;
      file_ = InFolder(folder_, kPrivateFileName);
      gHandlerFolder = WideFromUtf8(folder_);
      gHandlerFile = WideFromUtf8(file_);
      gHandlerMark = WideFromUtf8(InFolder(folder_, kPrivateMarkName));
      gMark = MakeMark(gHandlerMark);
      if (gMark == INVALID_HANDLE_VALUE) {
        *problem =
            "cannot mark the private folder beside the file: " + WindowsErrorText(GetLastError());
        RemoveDirectoryW(gHandlerFolder.c_str());
        folder_.clear();
        return false;
      }
      InterlockedExchange(&gHandlerArmed, 1);
      SetConsoleCtrlHandler(RemoveOnControl, TRUE);
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  *problem = "cannot make a private folder beside the file: " + WindowsErrorText(GetLastError());
  return false;
}

void MarkedFolder::Remove() {
  if (folder_.empty()) return;
  if (InterlockedCompareExchange(&gHandlerArmed, 0, 1) == 1) RemoveArmedFolder();
  SetConsoleCtrlHandler(RemoveOnControl, FALSE);
  folder_.clear();
}

void RemoveLeftoverFolders(const std::string& folder) {
  WIN32_FIND_DATAW found;
  const std::wstring pattern =
      WideFromUtf8(InFolder(folder, std::string(kPrivateFolderPrefix) + "*"));
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (!IsLeftoverPrivateFolder(name) ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      continue;
    }
    // Only a folder that a write of the command marked, and whose writer is
    // gone: a user's own folder of that name has no mark, and a running
    // write holds its mark locked.
    const std::wstring leftover = WideFromUtf8(InFolder(folder, name));
    HANDLE mark = TakeLeftoverMark(leftover);
    if (mark == INVALID_HANDLE_VALUE) continue;
    const std::wstring file = leftover + L"\\" + WideFromUtf8(std::string(kPrivateFileName));
    if (IsRegularFileAt(file)) DeleteFileW(file.c_str());
    CloseHandle(mark);
    DeleteFileW((leftover + L"\\" + WideFromUtf8(std::string(kPrivateMarkName))).c_str());
    RemoveDirectoryW(leftover.c_str());  // fails, and keeps it, when it holds anything else
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace cli
