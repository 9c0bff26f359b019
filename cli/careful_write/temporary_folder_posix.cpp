/*
 * Makes a marked folder for one file in the temporary folder, after checking the owner and the
 * write permissions of that folder and of every folder above it. Open chooses the base, walks to
 * it, climbs from it to the root, clears leftovers and then makes the folder. The steps after the
 * walk work from descriptors, so a path renamed meanwhile does not lead them to another folder.
 * Make is Open with the result reduced to a bool and a text.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "cli/careful_write/marked_folder_posix.h"
#include "cli/careful_write/path_walk_posix.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/system_calls_posix.h"
#include "cli/careful_write/temporary_folder.h"
#include "cli/careful_write/unique_fd_posix.h"

namespace cli {

// Defined here so that the header needs no platform types; the constructor and destructor must
// stay where this type is complete.
struct TemporaryFolder::Held {
  MarkedFolder folder;
};

namespace {

// Walks of a $TMPDIR that another program keeps changing.
constexpr int kMaxWalks = 20;

struct Base {
  std::string path;   // as the user gave it, or /tmp
  std::string shown;  // for messages: "$TMPDIR (PATH)" or "/tmp"
};

Base TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  if (base != nullptr && base[0] == '/') return {base, "$TMPDIR (" + std::string(base) + ")"};
  return {"/tmp", "/tmp"};
}

// The folder a descriptor holds, as the kernel names it.
std::string RealPath(int fd) {
  // readlink cuts a long name without an error, so a result that fills the buffer may be
  // incomplete. The /proc link is returned then, and on failure; it reaches the folder for as long
  // as this process keeps the descriptor open.
  char buffer[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return link;
  return std::string(buffer, static_cast<size_t>(length));
}

// Why another user could rename in this folder, or "" when none could.
std::string WhoMayRename(const struct stat& folder) {
  // The owner matters even when the mode looks strict, because an owner can change the mode at any
  // time. Root is let through, since it could rename anywhere anyway.
  if (folder.st_uid != geteuid() && folder.st_uid != 0) {
    return "is owned by another user (uid " + std::to_string(folder.st_uid) + ")";
  }
  // The sticky bit limits renaming to the owner of the entry, the owner of the folder and root. So
  // mode 1777 passes, 0777 is refused as writable by others, and 0775 as writable by its group.
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (folder.st_mode & S_ISVTX) == 0) {
    return (folder.st_mode & S_IWOTH) != 0 ? "is writable by others and not sticky"
                                           : "is writable by its group and not sticky";
  }
  return "";
}

CallResult Unsafe(const Base& base, const std::string& where, const std::string& why) {
  return CallResult::Refused(
      ShownName(base.shown) + " is not safe for temporary files: " +
          (where.empty() ? std::string("it") : ShownName(where) + ", a folder above it,") + " " +
          why + ", so another user could swap what the command keeps there; set TMPDIR to a " +
          "folder of your own (under sudo -E, unset TMPDIR)",
      {});
}

// The system's failure (exit status 3), worded where every such failure is.
CallResult Failed(const Base& base, const std::string& doing, int error) {
  return client::Outcome::SystemFailure(doing + " in", base.shown, error);
}

// The temporary folder's descriptor, once it and every folder above it
// are found safe.
CallResult OpenBase(const Base& base, UniqueFd* opened) {
  // The walk hands back the folder that holds the last part of a path, so a last part is added to
  // the base to make the base itself that folder.
  WalkedName walked;
  for (int walks = 1;; ++walks) {
    std::string problem;
    SystemFailure failure;
    // Its links followed as any path's are, with the rule for links in
    // shared folders.
    switch (WalkToFile(base.path + "/.stashbox", &walked, &problem, &failure)) {
      case WalkOutcome::kFound:
        break;
      case WalkOutcome::kRefused:
        return CallResult::Refused(ShownName(base.shown) + ": " + problem, {});
      case WalkOutcome::kFailed:
        return Failed(base, "look for a folder", failure.error);
      case WalkOutcome::kUnreachable:
        return Failed(base, "look for a folder", ENOENT);
      case WalkOutcome::kChanged:
        // Only a path that changed under the walk is tried again; the twentieth such walk gives up
        // with EAGAIN.
        if (walks == kMaxWalks) return Failed(base, "look for a folder", EAGAIN);
        continue;
    }
    break;
  }
  UniqueFd folder = std::move(walked.folder);
  // Whoever can rename a folder higher up can replace everything below it, so each one is checked.
  // Climbing by ".." from the descriptor follows the real parents, whatever links the path went
  // through: for /tmp it checks /tmp, then /, and stops there.
  for (bool first = true;; first = false) {
    struct stat info;
    if (sys::fstat(folder.get(), &info) != 0) return Failed(base, "look at a folder", errno);
    if (const std::string why = WhoMayRename(info); !why.empty()) {
      return Unsafe(base, first ? "" : RealPath(folder.get()), why);
    }
    // The base needs a descriptor of its own, because `folder` is replaced by its parent at the
    // end of the round. 0L selects the overload that takes a long; a plain 0 would fit the void*
    // one equally well and not compile.
    if (first) *opened = UniqueFd(sys::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0L));
    UniqueFd above(sys::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat aboveInfo;
    if (!above.valid() || sys::fstat(above.get(), &aboveInfo) != 0) {
      return Failed(base, "look at the folders above a folder", errno);
    }
    if (aboveInfo.st_dev == info.st_dev && aboveInfo.st_ino == info.st_ino) break;  // the root
    folder = std::move(above);
  }
  if (!opened->valid()) return Failed(base, "open a folder", errno);
  return CallResult::Ok();
}

}  // namespace

TemporaryFolder::TemporaryFolder() : held_(std::make_unique<Held>()) {}
TemporaryFolder::~TemporaryFolder() = default;  // the marked folder goes by itself

CallResult TemporaryFolder::Open(std::string_view file) {
  const Base base = TemporaryBase();
  UniqueFd parent;
  if (CallResult opened = OpenBase(base, &parent); !opened.ok()) return opened;
  RemoveLeftoverFolders(parent.get(), kTemporaryFolderPrefix,
                        std::chrono::seconds(kTemporaryLeftoverSeconds));
  int error = 0;
  if (!held_->folder.Make(parent.get(), kTemporaryFolderPrefix, &error)) {
    return Failed(base, "make a folder", error);
  }
  held_->folder.AlsoRemove(file);
  // The name comes from the kernel through the descriptor, so it holds the real path, with the
  // links in $TMPDIR already resolved.
  file_ = RealPath(held_->folder.fd()) + "/" + std::string(file);
  anchored_ = held_->folder.AnchoredName(file);
  return CallResult::Ok();
}

bool TemporaryFolder::Make(std::string_view file, std::string* problem) {
  const CallResult made = Open(file);
  if (!made.ok()) *problem = made.Text();
  return made.ok();
}

int TemporaryFolder::markDescriptor() const { return held_->folder.markFd(); }

void TemporaryFolder::Keep() { held_->folder.Keep(); }
void TemporaryFolder::KeepOnSignal(const std::string& notice) {
  held_->folder.KeepOnSignal(notice);
}

}  // namespace cli
