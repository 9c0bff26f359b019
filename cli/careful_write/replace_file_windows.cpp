// Windows: no permissions, owners or links to keep (those are POSIX's); the
// new file is flushed to the disk and moved over the old one in one step,
// the move itself written through before it returns.
#include <io.h>
#include <windows.h>

#include <random>
#include <string>

#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/replace_file.h"
#include "cli/platform/windows_text.h"

namespace cli {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string FolderOf(const std::string& path) {
  const size_t last = path.find_last_of("\\/");
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (last == std::string::npos) return drive ? path.substr(0, 2) : "";
  if (last == 0 || (drive && last == 2)) return path.substr(0, last + 1);
  return path.substr(0, last);
}

std::string InFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  const char last = folder.back();
  return folder + (IsSeparator(last) || last == ':' ? "" : "\\") + std::string(name);
}

std::wstring Native(const std::string& folder) {
  return WideFromUtf8(folder.empty() ? "." : folder);
}

std::string LastErrorText() { return WindowsErrorText(GetLastError()); }

// What the console handler needs to remove the private folder; it runs on a
// thread of its own when Ctrl+C or Ctrl+Break ends the command.
std::wstring gHandlerFolder;
std::wstring gHandlerFile;
volatile LONG gHandlerArmed = 0;

BOOL WINAPI RemoveOnControl(DWORD /*event*/) {
  if (InterlockedCompareExchange(&gHandlerArmed, 0, 1) == 1) {
    DeleteFileW(gHandlerFile.c_str());
    RemoveDirectoryW(gHandlerFolder.c_str());
  }
  return FALSE;  // the default handler ends the process
}

}  // namespace

bool FindReplaceTarget(const std::string& path, ReplaceTarget* target, std::string* problem) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      *problem = WindowsErrorText(error);
      return false;
    }
    *target = {path, FolderOf(path), false, false};
    return true;
  }
  *target = {path, FolderOf(path), true, (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
  return true;
}

bool MayWriteFile(const std::string& path) { return _waccess(WideFromUtf8(path).c_str(), 2) == 0; }

bool MayWriteFolder(const std::string& folder) {
  // Windows keeps no write bit on a folder; making the private folder tells.
  return IsFolder(folder);
}

bool IsFolder(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(Native(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ReplaceWith(const ReplaceTarget& target, const std::string& newFile, std::string* problem) {
  const std::wstring fresh = WideFromUtf8(newFile);
  HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *problem = "cannot open the new file: " + LastErrorText();
    return false;
  }
  const bool flushed = FlushFileBuffers(file) != 0;
  if (!flushed) *problem = "cannot flush the new file: " + LastErrorText();
  CloseHandle(file);
  if (!flushed) return false;
  if (!MoveFileExW(fresh.c_str(), WideFromUtf8(target.path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *problem = "cannot replace the file: " + LastErrorText();
    return false;
  }
  return true;
}

bool WriteInto(const ReplaceTarget& target, const std::string& newFile, std::string* problem) {
  HANDLE from = CreateFileW(WideFromUtf8(newFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (from == INVALID_HANDLE_VALUE) {
    *problem = "cannot open the new file: " + LastErrorText();
    return false;
  }
  HANDLE to = CreateFileW(WideFromUtf8(target.path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = to != INVALID_HANDLE_VALUE;
  char buffer[1 << 16];
  for (DWORD got = 0; ok && ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0;) {
    DWORD put = 0;
    ok = WriteFile(to, buffer, got, &put, nullptr) && put == got;
  }
  if (ok) ok = SetEndOfFile(to) && FlushFileBuffers(to);
  if (!ok) *problem = "cannot write the file in place: " + LastErrorText();
  if (to != INVALID_HANDLE_VALUE) CloseHandle(to);
  CloseHandle(from);
  return ok;
}

PrivateFolder::~PrivateFolder() { Remove(); }

bool PrivateFolder::Make(const std::string& besideFolder, std::string* problem) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // As mkdtemp does: six letters or digits, and a name that exists already
  // is never taken over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(kPrivateFolderPrefix);
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const std::string folder = InFolder(besideFolder, name);
    if (CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr)) {
      folder_ = folder;
      file_ = InFolder(folder_, kPrivateFileName);
      gHandlerFolder = WideFromUtf8(folder_);
      gHandlerFile = WideFromUtf8(file_);
      InterlockedExchange(&gHandlerArmed, 1);
      SetConsoleCtrlHandler(RemoveOnControl, TRUE);
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  *problem = "cannot make a private folder beside the file: " + LastErrorText();
  return false;
}

void PrivateFolder::Remove() {
  if (folder_.empty()) return;
  if (InterlockedCompareExchange(&gHandlerArmed, 0, 1) == 1) {
    DeleteFileW(gHandlerFile.c_str());
    RemoveDirectoryW(gHandlerFolder.c_str());
  }
  SetConsoleCtrlHandler(RemoveOnControl, FALSE);
  folder_.clear();
}

void RemoveLeftoverPrivateFolders(const std::string& folder) {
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
    const std::string leftover = InFolder(folder, name);
    DeleteFileW(WideFromUtf8(InFolder(leftover, kPrivateFileName)).c_str());
    RemoveDirectoryW(WideFromUtf8(leftover).c_str());  // fails when it holds anything else
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace cli
