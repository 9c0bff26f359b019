#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/replace_file.h"

namespace cli {
namespace {

// As the kernel bounds a chain of links.
constexpr int kMaxLinks = 40;

std::string ErrnoText() { return std::strerror(errno); }

std::string FolderOf(const std::string& path) {
  const size_t last = path.find_last_of('/');
  if (last == std::string::npos) return "";
  if (last == 0) return "/";
  return path.substr(0, last);
}

std::string InFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

const char* OrWorkingFolder(const std::string& folder) {
  return folder.empty() ? "." : folder.c_str();
}

// Gives the new file the old one's owner and group where this user may.
// Where the group cannot be kept, the group's permissions are dropped, so
// that the members of this user's group read no file that was not theirs.
mode_t KeepOwner(int fd, const struct stat& old, const struct stat& now) {
  mode_t mode = old.st_mode & 07777;
  if (old.st_uid == now.st_uid && old.st_gid == now.st_gid) return mode;
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return mode;
  mode &= ~static_cast<mode_t>(S_ISUID);
  if (old.st_gid == now.st_gid || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) {
    return mode;
  }
  return mode & ~static_cast<mode_t>(S_ISGID | S_IRWXG);
}

bool SyncFolder(const std::string& folder, std::string* problem) {
  const int fd = open(OrWorkingFolder(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    *problem = "cannot sync the folder: " + ErrnoText();
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  return true;
}

// Every name of a file with hard links must see the new value, which only a
// write into the file itself gives: the bytes go over the old ones, then the
// file is cut to the new length.
bool CopyInto(int from, const std::string& path, std::string* problem) {
  const int to = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (to < 0) {
    *problem = "cannot open the file for writing: " + ErrnoText();
    return false;
  }
  char buffer[1 << 16];
  off_t offset = 0;
  bool ok = true;
  for (;;) {
    const ssize_t got = pread(from, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = pwrite(to, buffer + done, static_cast<size_t>(got - done), offset + done);
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      if (ok) done += put;
    }
    if (!ok) break;
    offset += got;
  }
  if (ok) ok = ftruncate(to, offset) == 0 && fsync(to) == 0;
  if (!ok) *problem = "cannot write the file in place: " + ErrnoText();
  if (close(to) != 0 && ok) {
    *problem = "cannot write the file in place: " + ErrnoText();
    ok = false;
  }
  return ok;
}

// What a signal handler needs to remove the private folder; a handler may
// only call async-signal-safe functions, so the names wait ready here.
char gSignalFolder[PATH_MAX];
char gSignalFile[PATH_MAX];
volatile sig_atomic_t gSignalArmed = 0;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPreviousActions[3];
bool gHandled[3];

void RemoveThenReraise(int signal) {
  if (gSignalArmed) {
    unlink(gSignalFile);
    rmdir(gSignalFolder);
  }
  for (int i = 0; i < 3; ++i) {
    if (kCleanupSignals[i] == signal) sigaction(signal, &gPreviousActions[i], nullptr);
  }
  raise(signal);  // delivered with the previous disposition once this returns
}

void ArmSignalCleanup(const std::string& folderPattern) {
  std::memcpy(gSignalFolder, folderPattern.c_str(), folderPattern.size() + 1);
  gSignalFile[0] = '\0';  // until the folder's name is known
  gSignalArmed = 1;
  for (int i = 0; i < 3; ++i) {
    struct sigaction action = {};
    action.sa_handler = RemoveThenReraise;
    sigemptyset(&action.sa_mask);
    for (int other : kCleanupSignals) sigaddset(&action.sa_mask, other);
    gHandled[i] = false;
    struct sigaction previous = {};
    if (sigaction(kCleanupSignals[i], nullptr, &previous) != 0) continue;
    // A signal that the command was started to ignore stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    gPreviousActions[i] = previous;
    gHandled[i] = sigaction(kCleanupSignals[i], &action, nullptr) == 0;
  }
}

void DisarmSignalCleanup() {
  for (int i = 0; i < 3; ++i) {
    if (gHandled[i]) sigaction(kCleanupSignals[i], &gPreviousActions[i], nullptr);
    gHandled[i] = false;
  }
  gSignalArmed = 0;
}

// A link in a sticky folder that everyone may write (/tmp) is followed only
// when this user or the folder's owner made it, as the kernel's protected
// symlinks rule has it: otherwise anyone could point a name there at a file
// of this user's and have the write replace it.
bool MayFollowLink(const struct stat& link, const std::string& folder) {
  struct stat shared;
  if (stat(OrWorkingFolder(folder), &shared) != 0) return true;
  const bool sticky = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
  return !sticky || link.st_uid == geteuid() || link.st_uid == shared.st_uid;
}

}  // namespace

bool FindReplaceTarget(const std::string& path, ReplaceTarget* target, std::string* problem) {
  std::string name = path;
  for (int links = 0;; ++links) {
    struct stat info;
    if (lstat(name.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        *problem = ErrnoText();
        return false;
      }
      *target = {name, FolderOf(name), false, false};
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      *target = {name, FolderOf(name), true, S_ISREG(info.st_mode)};
      return true;
    }
    if (links == kMaxLinks) {
      *problem = "too many levels of symbolic links";
      return false;
    }
    if (!MayFollowLink(info, FolderOf(name))) {
      *problem =
          "permission denied: a symbolic link that another user made in a shared folder "
          "is not followed";
      return false;
    }
    std::string linked(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = readlink(name.c_str(), linked.data(), linked.size());
    if (length < 0 || static_cast<size_t>(length) >= linked.size()) {
      *problem = "cannot read the symbolic link: " + ErrnoText();
      return false;
    }
    linked.resize(static_cast<size_t>(length));
    name = linked.front() == '/' ? linked : InFolder(FolderOf(name), linked);
  }
}

bool MayWriteFile(const std::string& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool MayWriteFolder(const std::string& folder) {
  return faccessat(AT_FDCWD, OrWorkingFolder(folder), W_OK | X_OK, AT_EACCESS) == 0;
}

bool IsFolder(const std::string& folder) {
  struct stat info;
  return stat(OrWorkingFolder(folder), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReplaceWith(const ReplaceTarget& target, const std::string& newFile, std::string* problem) {
  const int fd = open(newFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *problem = "cannot open the new file: " + ErrnoText();
    return false;
  }
  struct stat old, now;
  bool inPlace = false;
  bool ok = fstat(fd, &now) == 0;
  if (ok && target.exists) {
    ok = stat(target.path.c_str(), &old) == 0;
    if (ok) ok = fchmod(fd, KeepOwner(fd, old, now)) == 0;
    inPlace = ok && old.st_nlink > 1;
  }
  if (ok) ok = fsync(fd) == 0;
  if (!ok) *problem = "cannot prepare the new file: " + ErrnoText();
  if (ok && inPlace) ok = CopyInto(fd, target.path, problem);
  close(fd);
  if (!ok || inPlace) return ok;
  if (rename(newFile.c_str(), target.path.c_str()) != 0) {
    *problem = "cannot replace the file: " + ErrnoText();
    return false;
  }
  return SyncFolder(target.folder, problem);
}

bool WriteInto(const ReplaceTarget& target, const std::string& newFile, std::string* problem) {
  const int fd = open(newFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *problem = "cannot open the new file: " + ErrnoText();
    return false;
  }
  const bool ok = CopyInto(fd, target.path, problem);
  close(fd);
  return ok;
}

PrivateFolder::~PrivateFolder() { Remove(); }

bool PrivateFolder::Make(const std::string& besideFolder, std::string* problem) {
  const std::string pattern = InFolder(besideFolder, std::string(kPrivateFolderPrefix) + "XXXXXX");
  const std::string file = InFolder(pattern, kPrivateFileName);
  if (file.size() >= sizeof gSignalFile) {
    *problem = "cannot make a private folder beside the file: its name would be too long";
    return false;
  }
  // The handlers are in place before the folder exists, and mkdtemp fills
  // in the very name they remove.
  ArmSignalCleanup(pattern);
  // mkdtemp makes the folder with mode 0700 under a name nobody had, so
  // the new file is never open to more people than this user, whatever
  // mode the host gives it.
  if (mkdtemp(gSignalFolder) == nullptr) {
    *problem = "cannot make a private folder beside the file: " + ErrnoText();
    DisarmSignalCleanup();
    return false;
  }
  folder_ = gSignalFolder;
  file_ = InFolder(folder_, kPrivateFileName);
  std::memcpy(gSignalFile, file_.c_str(), file_.size() + 1);
  return true;
}

void PrivateFolder::Remove() {
  if (folder_.empty()) return;
  unlink(file_.c_str());
  rmdir(folder_.c_str());
  DisarmSignalCleanup();
  folder_.clear();
}

void RemoveLeftoverPrivateFolders(const std::string& folder) {
  DIR* listing = opendir(OrWorkingFolder(folder));
  if (listing == nullptr) return;
  const int folderFd = dirfd(listing);
  while (const dirent* entry = readdir(listing)) {
    if (!IsLeftoverPrivateFolder(entry->d_name)) continue;
    struct stat info;
    // Only a folder of this user's with the mode mkdtemp gives: nothing
    // else of that name is taken for a leftover.
    if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 07777) != 0700) {
      continue;
    }
    const std::string leftover = InFolder(folder, entry->d_name);
    const std::string file = InFolder(leftover, kPrivateFileName);
    struct stat inside;
    if (lstat(file.c_str(), &inside) == 0 && S_ISREG(inside.st_mode)) unlink(file.c_str());
    rmdir(leftover.c_str());  // fails, and keeps it, when it holds anything else
  }
  closedir(listing);
}

}  // namespace cli
