/*
 * Answers questions about Windows paths and turns Windows errors into the failure the careful
 * write reports. Paths that Windows resolves lose their long-path prefix, so that two results can
 * be compared with SamePath. Where Windows gives no answer, the path queries return the path as
 * asked, or false, and no error. WindowsFailure alone carries an error code onward, as the errno
 * that ErrnoOf finds or else as the Windows code itself.
 */
#include "cli/careful_write/file_names_windows.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "cli/platform/wide_text_windows.h"

namespace cli {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The UNC form is tested first because it also begins with the shorter prefix. For
// \\?\UNC\server\share, substr(7) keeps \server\share and one more backslash in front makes it
// \\server\share; \\?\C:\x becomes C:\x.
std::wstring WithoutLongPrefix(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

}  // namespace

bool IsReservedDeviceName(const std::string& path) {
  // The colon counts as a separator too, so C:NUL is judged by NUL.
  const size_t slash = path.find_last_of("\\/:");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // The device is the part before the first dot; Windows drops trailing
  // spaces too ("NUL .txt" is NUL).
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::transform(name.begin(), name.end(), name.begin(), Upper);
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(std::begin(kDevices), std::end(kDevices), name) != std::end(kDevices)) {
    return true;
  }
  // Three letters and one digit make 4 bytes; a superscript digit takes two bytes in UTF-8 and
  // makes 5. COM10 has 5 bytes as well, but its 10 matches no digit below, so it is an ordinary
  // name.
  if (name.size() != 4 && name.size() != 5) return false;
  const std::string_view port = std::string_view(name).substr(0, 3);
  if (port != "COM" && port != "LPT") return false;
  const std::string_view digit = std::string_view(name).substr(3);
  // 1 to 9, and the superscript digits that Windows also takes for them.
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

std::wstring FullPath(const std::wstring& path) {
  const std::wstring asked = path.empty() ? L"." : path;
  // Asked with no buffer, Windows returns the size with the terminating null; the second call
  // returns the length without it. C:\a gives 5, then 4, so a length not below needed means that
  // the path grew between the calls, and it is returned as asked.
  const DWORD needed = GetFullPathNameW(asked.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return asked;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(asked.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return asked;
  full.resize(length);
  return WithoutLongPrefix(full);
}

bool FinalPathOf(void* handle, std::wstring* path) {
  const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return false;
  std::wstring final(needed, L'\0');
  const DWORD length =
      GetFinalPathNameByHandleW(handle, final.data(), needed, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= needed) return false;
  final.resize(length);
  *path = WithoutLongPrefix(final);
  return true;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool HasOtherNames(const std::string& path) {
  HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A file that cannot be opened counts as having no other names, so false is no proof of a single
  // link.
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool more = GetFileInformationByHandle(file, &info) && info.nNumberOfLinks > 1;
  CloseHandle(file);
  return more;
}

bool RunsUnderWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

namespace {

// errno for the errors a file's write meets, 0 for one that none fits.
int ErrnoOf(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return 0;
  }
}

}  // namespace

SystemFailure WindowsFailure(unsigned long error, std::string operation, Left left) {
  SystemFailure failure = StepFailed(ErrnoOf(error), std::move(operation), {}, left);
  if (failure.error == 0) failure.native = error;
  return failure;
}

std::string NotWritableText(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a failed query would look
  // like a read-only file.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return "permission denied: the file has the read-only attribute";
  }
  return "permission denied: this user may not write the file";
}

}  // namespace cli
