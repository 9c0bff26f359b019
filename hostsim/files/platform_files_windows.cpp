/*
 * Answers file questions through the C runtime's wide-character calls, once a path's bytes are
 * widened to UTF-16. Creating and opening look twice, by name before the open and by descriptor
 * after it, because the name may stand for something else by then.
 */
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cwchar>

#include "hostsim/files/platform_files.h"
#include "valuetext/windows1252.h"

namespace hostsim::platform {
namespace {

// Every Windows-1252 character fits in one UTF-16 unit, so the length stays the same: the byte
// 0x80 becomes the single unit 0x20AC, the euro sign.
std::wstring Native(const std::string& path) {
  std::wstring wide;
  wide.reserve(path.size());
  for (char c : path) {
    wide += static_cast<wchar_t>(valuetext::Windows1252ToUnicode(static_cast<uint8_t>(c)));
  }
  return wide;
}

bool StatOf(const std::string& path, struct _stat64* info) {
  return _wstat64(path.empty() ? L"." : Native(path).c_str(), info) == 0;
}

}  // namespace

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A drive counts as a folder of its own: "C:a.txt" gives "C:", while "C:\dir\a.txt" has its last
// separator at index 6 and gives "C:\dir".
std::string FolderOf(const std::string& path) {
  const size_t last = path.find_last_of("\\/");
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (last == std::string::npos) return drive ? path.substr(0, 2) : "";
  // A folder at the root keeps its separator: "\", "C:\".
  if (last == 0 || (drive && last == 2)) return path.substr(0, last + 1);
  return path.substr(0, last);
}

bool IsFolder(const std::string& path) {
  struct _stat64 info;
  return StatOf(path, &info) && (info.st_mode & _S_IFDIR) != 0;
}

bool IsRegularFile(const std::string& path) {
  struct _stat64 info;
  return !path.empty() && StatOf(path, &info) && (info.st_mode & _S_IFREG) != 0;
}

bool CreateEmptyFile(const std::string& path) {
  if (path.empty()) return false;
  // Whatever else holds the name (a folder, a device) is refused before it
  // is opened; a device name (NUL, CON, ...) that stat does not see is
  // recognised once open.
  struct _stat64 info;
  if (StatOf(path, &info) && (info.st_mode & _S_IFREG) == 0) return false;
  std::FILE* file = _wfopen(Native(path).c_str(), L"wb");
  if (file == nullptr) return false;
  const bool regular = _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFREG) != 0;
  // The close stands first in the test, so the file is closed whatever it turned out to be.
  return std::fclose(file) == 0 && regular;
}

bool RemoveFile(const std::string& path) {
  return IsRegularFile(path) && _wremove(Native(path).c_str()) == 0;
}

std::FILE* OpenFile(const std::string& path, bool forWriting, uint64_t* size) {
  if (!IsRegularFile(path)) return nullptr;
  std::FILE* file = _wfopen(Native(path).c_str(), forWriting ? L"r+b" : L"rb");
  if (file == nullptr) return nullptr;
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFREG) == 0) {
    std::fclose(file);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  *size = static_cast<uint64_t>(info.st_size);
  return file;
}

bool SeekTo(std::FILE* file, uint64_t offset) {
  // A long has 32 bits on Windows, so plain fseek could not reach offsets from 2 GiB on.
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

}  // namespace hostsim::platform
