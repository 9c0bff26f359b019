#include "cli/careful_write/path_walk_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "cli/careful_write/system_calls_posix.h"

namespace cli {
namespace {

// As the kernel bounds a chain of links.
constexpr int kMaxLinks = 40;

// Empty parts are dropped: "/a//b/" gives "a" and "b". The leading and trailing slashes are lost,
// so callers test for them on the string itself.
std::deque<std::string> PartsOf(const std::string& path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The kernel's protected-symlinks rule: in a sticky folder that everyone
// may write, a link is followed only when this user or the folder's owner
// made it.
bool MayFollow(int folder, const struct stat& link) {
  struct stat shared;
  if (sys::fstat(folder, &shared) != 0) return false;
  const bool sticky = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
  return !sticky || link.st_uid == geteuid() || link.st_uid == shared.st_uid;
}

// The link itself, opened without following it: what is checked of it and
// what is read from it are one link.
bool ReadLink(int link, std::string* target) {
  char buffer[4096];
  const ssize_t length = sys::readlinkat(link, "", buffer, sizeof buffer);
  if (length >= 0 && static_cast<size_t>(length) >= sizeof buffer) errno = ENAMETOOLONG;
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
  target->assign(buffer, static_cast<size_t>(length));
  return true;
}

// A name that is gone, or that is no longer a folder or now a link, is a
// change that another walk may get past; any other refusal of the system
// is the answer.
bool IsChange(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

UniqueFd OpenStart(bool absolute) {
  return UniqueFd(sys::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

WalkOutcome WalkToFile(const std::string& path, WalkedName* walked, std::string* problem,
                       SystemFailure* failure) {
  SystemFailure ignored;
  if (failure == nullptr) failure = &ignored;
  const auto failed = [&](const char* operation, const std::string& name = {}) {
    *failure = StepFailed(errno, operation, name);
    return WalkOutcome::kFailed;
  };
  if (path.empty()) return WalkOutcome::kUnreachable;
  UniqueFd folder = OpenStart(path.front() == '/');
  if (!folder.valid()) return failed("open the folder the path starts from");
  std::deque<std::string> parts = PartsOf(path);
  // "dir/" and "." name a folder, which the module answers for.
  if (parts.empty() || path.back() == '/') return WalkOutcome::kUnreachable;
  int links = 0;
  while (folder.valid()) {
    const std::string part = parts.front();
    parts.pop_front();
    struct stat info;
    if (sys::fstatat(folder.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && parts.empty()) {
        walked->folder = std::move(folder);
        walked->name = part;
        return WalkOutcome::kFound;
      }
      if (IsChange(errno)) return WalkOutcome::kUnreachable;
      return failed("look at", part);
    }
    if (S_ISLNK(info.st_mode) || !parts.empty()) CarefulCalls().step(CarefulStep::kPartChecked);
    if (S_ISLNK(info.st_mode)) {
      const UniqueFd link(sys::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat opened;
      if (!link.valid() && !IsChange(errno)) return failed("open the link", part);
      if (link.valid() && sys::fstat(link.get(), &opened) != 0) {
        return failed("look at the link", part);
      }
      if (!link.valid() || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev) {
        return WalkOutcome::kChanged;
      }
      if (++links > kMaxLinks) {
        *problem = "too many levels of symbolic links";
        return WalkOutcome::kRefused;
      }
      if (!MayFollow(folder.get(), info)) {
        *problem =
            "permission denied: a symbolic link that another user made in a shared folder "
            "is not followed";
        return WalkOutcome::kRefused;
      }
      std::string target;
      if (!ReadLink(link.get(), &target)) return failed("read the link", part);
      if (target.empty()) return WalkOutcome::kUnreachable;
      std::deque<std::string> spliced = PartsOf(target);
      if (target.back() == '/' && parts.empty()) return WalkOutcome::kUnreachable;
      parts.insert(parts.begin(), spliced.begin(), spliced.end());
      if (target.front() == '/') {
        folder = OpenStart(true);
        if (!folder.valid()) return failed("open the root folder");
      }
      if (parts.empty()) return WalkOutcome::kUnreachable;  // a link to "/"
      continue;
    }
    if (parts.empty()) {
      if (part == "." || part == "..") return WalkOutcome::kUnreachable;
      walked->folder = std::move(folder);
      walked->name = part;
      return WalkOutcome::kFound;
    }
    if (!S_ISDIR(info.st_mode)) return WalkOutcome::kUnreachable;
    UniqueFd inner(
        sys::openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened;
    if (!inner.valid() && !IsChange(errno)) return failed("open the folder", part);
    if (inner.valid() && sys::fstat(inner.get(), &opened) != 0) {
      return failed("look at the folder", part);
    }
    // Swapped for a link, or for another folder, since it was looked at.
    if (!inner.valid() || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev) {
      return WalkOutcome::kChanged;
    }
    folder = std::move(inner);
  }
  return WalkOutcome::kUnreachable;
}

}  // namespace cli
