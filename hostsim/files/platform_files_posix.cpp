#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostsim/files/platform_files.h"
#include "valuetext/windows1252.h"

namespace hostsim::platform {
namespace {

// Plain ASCII, the commonest path, is the same in both.
std::string Native(const std::string& path) {
  for (char c : path) {
    if (static_cast<unsigned char>(c) >= 0x80) return valuetext::Windows1252ToUtf8(path);
  }
  return path;
}

}  // namespace

bool IsSeparator(char c) { return c == '/'; }

std::string FolderOf(const std::string& path) {
  const size_t last = path.find_last_of('/');
  if (last == std::string::npos) return "";
  if (last == 0) return "/";
  return path.substr(0, last);
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.empty() ? "." : Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(Native(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CreateEmptyFile(const std::string& path) {
  if (path.empty()) return false;
  const std::string name = Native(path);
  // Whatever else holds the name (a folder, a FIFO, a device) is refused
  // before it is opened: opening a FIFO for writing would wait for a
  // reader, and a device is nothing to empty. O_NONBLOCK keeps a FIFO made
  // in between from blocking too.
  struct stat info;
  if (stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  return close(fd) == 0 && regular;
}

bool RemoveFile(const std::string& path) {
  return IsRegularFile(path) && unlink(Native(path).c_str()) == 0;
}

// One open and one fstat tell what the name holds and how large it is.
// O_NONBLOCK keeps a FIFO from waiting for a writer before it is refused;
// on a regular file it changes nothing.
std::FILE* OpenFile(const std::string& path, bool forWriting, uint64_t* size) {
  if (path.empty()) return nullptr;
  const int flags = (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = open(Native(path).c_str(), flags);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, forWriting ? "r+b" : "rb");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  *size = static_cast<uint64_t>(info.st_size);
  return file;
}

bool SeekTo(std::FILE* file, uint64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace hostsim::platform
