/*
 * Answers each question through LookAt, which walks the path to a held folder and looks at the
 * last part there. Failures count as nothing being at the name.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "cli/careful_write/path_walk_posix.h"
#include "cli/careful_write/system_calls_posix.h"
#include "cli/careful_write/walked_names.h"

namespace cli {
namespace {

// What the name holds once its links are followed: false when nothing.
bool LookAt(const std::string& name, struct stat* info) {
  WalkedName walked;
  std::string problem;
  // Only a path that changed during the walk is tried again, ten walks in all.
  for (int walks = 0; walks < 10; ++walks) {
    switch (WalkToFile(name, &walked, &problem)) {
      case WalkOutcome::kFound:
        // The walk has already followed the links, so one that turns up now is looked at itself,
        // not followed.
        return sys::fstatat(walked.folder.get(), walked.name.c_str(), info, AT_SYMLINK_NOFOLLOW) ==
               0;
      case WalkOutcome::kChanged:
        continue;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

bool NameExists(const std::string& name) {
  struct stat info;
  return LookAt(name, &info);
}

bool HoldsNoRegularFile(const std::string& name) {
  struct stat info;
  return LookAt(name, &info) && !S_ISREG(info.st_mode);
}

bool NamesSameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  // Inode numbers are unique only within one device.
  return LookAt(first, &a) && LookAt(second, &b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace cli
