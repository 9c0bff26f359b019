#include "cli/careful_write/marked_folder_posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <random>

#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/system_calls_posix.h"
#include "cli/careful_write/write_locks_posix.h"

namespace cli {
namespace {

// What a signal handler needs to remove (or keep) the folders; a handler
// may only call async-signal-safe functions, so all waits ready here.
struct Armed {
  volatile sig_atomic_t active;
  int parent;
  int folder;
  char name[64];
  char extra[256];
  char notice[4096];  // when set, the folder is kept and this is printed
  volatile sig_atomic_t keep;
};
constexpr int kSlots = 4;
Armed gArmed[kSlots];
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[3];
bool gHandled[3];
int gArmedCount = 0;

void RemoveArmed(Armed& armed) {
  sys::unlinkat(armed.folder, kPrivateFileName.data(), 0);
  if (armed.extra[0] != '\0') sys::unlinkat(armed.folder, armed.extra, 0);
  sys::unlinkat(armed.folder, kPrivateMarkName.data(), 0);
  sys::unlinkat(armed.parent, armed.name, AT_REMOVEDIR);
}

void OnSignal(int signal) {
  for (Armed& armed : gArmed) {
    if (!armed.active) continue;
    armed.active = 0;
    if (armed.keep) {
      sys::unlinkat(armed.folder, kPrivateMarkName.data(), 0);
      const ssize_t ignored = sys::write(STDERR_FILENO, armed.notice, std::strlen(armed.notice));
      (void)ignored;
    } else {
      RemoveArmed(armed);
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (kCleanupSignals[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
  }
  raise(signal);  // delivered with the previous disposition once this returns
}

void InstallHandlers() {
  for (int i = 0; i < 3; ++i) {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int other : kCleanupSignals) sigaddset(&action.sa_mask, other);
    gHandled[i] = false;
    struct sigaction previous = {};
    if (sigaction(kCleanupSignals[i], nullptr, &previous) != 0) continue;
    // A signal that the command was started to ignore stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    gPrevious[i] = previous;
    gHandled[i] = sigaction(kCleanupSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (int i = 0; i < 3; ++i) {
    if (gHandled[i]) sigaction(kCleanupSignals[i], &gPrevious[i], nullptr);
    gHandled[i] = false;
  }
}

// The signals are held off while a slot changes, so that a handler never
// sees half of one.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanupSignals) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

void CopyInto(char* to, size_t size, std::string_view text) {
  const size_t length = std::min(size - 1, text.size());
  std::memcpy(to, text.data(), length);
  to[length] = '\0';
}

std::string RandomPart() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device random;
  std::string part;
  for (int i = 0; i < 6; ++i) part += kLetters[random() % (sizeof kLetters - 1)];
  return part;
}

bool IsOurs(std::string_view name, std::string_view prefix) {
  return prefix == kPrivateFolderPrefix ? IsLeftoverPrivateFolder(name)
                                        : IsTemporaryFolderName(name);
}

// Removes a regular file of the folder, never anything else of that name.
void UnlinkRegular(int folder, std::string_view name) {
  if (name.empty()) return;
  const std::string file(name);
  struct stat info;
  if (sys::fstatat(folder, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(info.st_mode)) {
    sys::unlinkat(folder, file.c_str(), 0);
  }
}

// The mark's text: its first line, then, when the folder holds a file of
// another name that the command put there, "also NAME". Only the names
// the mark says are ever removed with the folder.
std::string MarkText(std::string_view also) {
  std::string text(kPrivateMarkLine);
  if (!also.empty()) text += "also " + std::string(also) + "\n";
  return text;
}

// The other name a mark of the command's own gives, "" for none; false
// when the text is not such a mark.
bool ReadMark(std::string_view text, std::string* also) {
  if (text.substr(0, kPrivateMarkLine.size()) != kPrivateMarkLine) return false;
  std::string_view rest = text.substr(kPrivateMarkLine.size());
  also->clear();
  if (rest.empty()) return true;
  constexpr std::string_view kAlso = "also ";
  if (rest.substr(0, kAlso.size()) != kAlso || rest.back() != '\n') return false;
  const std::string_view name = rest.substr(kAlso.size(), rest.size() - kAlso.size() - 1);
  if (name.empty() || name == "." || name == ".." || name == kPrivateMarkName ||
      name.find('/') != std::string_view::npos || name.find('\n') != std::string_view::npos) {
    return false;
  }
  *also = name;
  return true;
}

// Whether a time the file system gave is less than `age` ago. Measured on
// the fine clock that the file system takes its times from: time() reads a
// coarser one, which may still be in the second before a file's time.
bool YoungerThan(const struct timespec& changed, std::chrono::seconds age) {
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return true;
  const auto since = std::chrono::seconds(now.tv_sec - changed.tv_sec) +
                     std::chrono::nanoseconds(now.tv_nsec - changed.tv_nsec);
  return since < age;
}

// Locks the mark, then writes what it says.
bool WriteMark(int mark) {
  return TryLockRange(mark, 0, 0) &&
         sys::write(mark, kPrivateMarkLine.data(), kPrivateMarkLine.size()) ==
             static_cast<ssize_t>(kPrivateMarkLine.size());
}

// Whether the folder holds nothing but the mark, the new file and `also`,
// each a regular file.
bool HoldsOnly(int folder, std::string_view also) {
  const int listed = sys::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return false;
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    close(listed);
    return false;
  }
  bool only = true;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    only = only && (name == kPrivateMarkName || name == kPrivateFileName || name == also) &&
           sys::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode);
  }
  closedir(listing);
  return only;
}

}  // namespace

MarkedFolder::~MarkedFolder() { Remove(); }

bool MarkedFolder::Make(int parent, std::string_view prefix, int* error) {
  // No signal between making the folder and arming its removal.
  const SignalsHeld whole;
  parent_ = UniqueFd(sys::fcntl(parent, F_DUPFD_CLOEXEC, 0L));
  // The mark is made whole, locked and saying what it is, as a file of no
  // name first, where the file system can: a kill then leaves either no
  // mark or the whole of one, and a folder without one is never taken.
  mark_ = UniqueFd(sys::openat(parent, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (mark_.valid() && !WriteMark(mark_.get())) {
    *error = errno;
    mark_.reset();
    return false;
  }
  for (int attempt = 0;; ++attempt) {
    const std::string name = std::string(prefix) + RandomPart();
    if (sys::mkdirat(parent, name.c_str(), 0700) == 0) {
      name_ = name;
      break;
    }
    if (errno != EEXIST || attempt == 100) {
      *error = errno;
      mark_.reset();
      return false;
    }
  }
  folder_ =
      UniqueFd(sys::openat(parent, name_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  bool marked = false;
  if (folder_.valid() && mark_.valid()) {
    const std::string unnamed = "/proc/self/fd/" + std::to_string(mark_.get());
    marked = sys::linkat(AT_FDCWD, unnamed.c_str(), folder_.get(), kPrivateMarkName.data(),
                         AT_SYMLINK_FOLLOW) == 0;
  } else if (folder_.valid()) {
    // Locked before it says what it is, so that no cleanup takes a mark
    // half made for a leftover.
    mark_ = UniqueFd(sys::openat(folder_.get(), kPrivateMarkName.data(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    marked = mark_.valid() && WriteMark(mark_.get());
  }
  if (!marked) {
    *error = errno;
    if (folder_.valid()) sys::unlinkat(folder_.get(), kPrivateMarkName.data(), 0);
    sys::unlinkat(parent, name_.c_str(), AT_REMOVEDIR);
    folder_.reset();
    mark_.reset();
    name_.clear();
    return false;
  }
  for (int i = 0; i < kSlots; ++i) {
    if (gArmed[i].active) continue;
    Armed& armed = gArmed[i];
    armed.parent = parent_.get();
    armed.folder = folder_.get();
    CopyInto(armed.name, sizeof armed.name, name_);
    armed.extra[0] = '\0';
    armed.keep = 0;
    armed.active = 1;
    slot_ = i;
    if (gArmedCount++ == 0) InstallHandlers();
    break;
  }
  return true;
}

std::string MarkedFolder::AnchoredName(std::string_view file) const {
  return "/proc/self/fd/" + std::to_string(folder_.get()) + "/" + std::string(file);
}

void MarkedFolder::AlsoRemove(std::string_view file) {
  extra_ = file;
  // The mark says so too, so that a later run, finding the folder that a
  // kill left, removes this file and nothing else.
  const std::string text = MarkText(file);
  if (mark_.valid() &&
      (sys::pwrite(mark_.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
       sys::ftruncate(mark_.get(), static_cast<off_t>(text.size())) != 0)) {
    sys::ftruncate(mark_.get(), 0);  // no mark of ours: the folder is kept, never emptied
  }
  if (slot_ >= 0) {
    const SignalsHeld held;
    CopyInto(gArmed[slot_].extra, sizeof gArmed[slot_].extra, file);
  }
}

void MarkedFolder::KeepOnSignal(const std::string& notice) {
  if (slot_ < 0) return;
  const SignalsHeld held;
  CopyInto(gArmed[slot_].notice, sizeof gArmed[slot_].notice, notice);
  gArmed[slot_].keep = notice.empty() ? 0 : 1;
}

void MarkedFolder::Keep() {
  if (name_.empty()) return;
  const SignalsHeld held;
  sys::unlinkat(folder_.get(), kPrivateMarkName.data(), 0);
  name_.clear();
  if (slot_ >= 0) gArmed[slot_].active = 0;
  if (slot_ >= 0 && --gArmedCount == 0) RestoreHandlers();
  slot_ = -1;
}

void MarkedFolder::Remove() {
  if (name_.empty()) return;
  // Held to the end: a signal now would find nothing armed and end the
  // command with the folder half removed.
  const SignalsHeld held;
  if (slot_ >= 0) gArmed[slot_].active = 0;
  UnlinkRegular(folder_.get(), kPrivateFileName);
  UnlinkRegular(folder_.get(), extra_);
  sys::unlinkat(folder_.get(), kPrivateMarkName.data(), 0);
  sys::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR);
  if (slot_ >= 0 && --gArmedCount == 0) RestoreHandlers();
  slot_ = -1;
  name_.clear();
}

void RemoveLeftoverFolders(int parent, std::string_view prefix, std::chrono::seconds minAge) {
  const int listed = sys::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    close(listed);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    if (!IsOurs(entry->d_name, prefix)) continue;
    struct stat info;
    if (sys::fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
      continue;
    }
    // Where no lock keeps other runs out (the temporary folder), a folder
    // this young may be one that another run is still marking. Beside the
    // file the folder lock does, and the age tells nothing.
    const bool aged = minAge.count() > 0;
    if (aged && YoungerThan(info.st_mtim, minAge)) continue;
    const UniqueFd folder(
        sys::openat(parent, entry->d_name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) continue;
    // Only a folder that holds the command's own mark is the command's: a
    // regular file of this user's with no other name, saying what it is.
    // A folder of the same look without one (the user's own, or one that a
    // kill left before its mark was written) is kept as it is.
    const UniqueFd mark(sys::openat(folder.get(), kPrivateMarkName.data(),
                                    O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat marked;
    if (!mark.valid() || sys::fstat(mark.get(), &marked) != 0 || !S_ISREG(marked.st_mode) ||
        marked.st_nlink != 1 || marked.st_uid != geteuid() ||
        (aged && YoungerThan(marked.st_mtim, minAge))) {
      continue;
    }
    char text[512] = {};
    const ssize_t got = sys::pread(mark.get(), text, sizeof text, 0);
    std::string also;
    if (got <= 0 || static_cast<size_t>(got) == sizeof text ||
        !ReadMark(std::string_view(text, static_cast<size_t>(got)), &also)) {
      continue;
    }
    // A running command holds its mark locked; anything in the folder but
    // what the command put there keeps it, and all it holds, as it is.
    if (!HoldsOnly(folder.get(), also) || !TryLockRange(mark.get(), 0, 0)) continue;
    UnlinkRegular(folder.get(), kPrivateFileName);
    UnlinkRegular(folder.get(), also);
    sys::unlinkat(folder.get(), kPrivateMarkName.data(), 0);
    sys::unlinkat(parent, entry->d_name, AT_REMOVEDIR);
  }
  closedir(listing);
}

}  // namespace cli
