// A private folder of the command's, marked as its own (private_write_names.h):
// made new under a name nobody had, mode 0700, with a mark file that the
// process holds locked while it lives. It goes with what it holds when the
// object goes, and when SIGINT, SIGTERM or SIGHUP ends the command first;
// a folder that a kill left is recognised by its name, its owner and its
// mark, unlocked, and removed by a later run. POSIX only.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "cli/careful_write/unique_fd_posix.h"

namespace cli {

class MarkedFolder {
 public:
  MarkedFolder() = default;
  ~MarkedFolder();
  MarkedFolder(const MarkedFolder&) = delete;
  MarkedFolder& operator=(const MarkedFolder&) = delete;

  // Makes it in `parent` (a descriptor of a folder), named `prefix` and six
  // letters or digits; false with *error (errno).
  bool Make(int parent, std::string_view prefix, int* error);
  int fd() const { return folder_.get(); }
  // The mark's descriptor, which holds its lock: a process that inherits
  // it keeps the folder from being taken for a leftover while it runs.
  int markFd() const { return mark_.get(); }
  const std::string& name() const { return name_; }
  // A name of `file` in it that the module can open, short whatever the
  // folder's path: /proc/self/fd/N/FILE.
  std::string AnchoredName(std::string_view file) const;
  // `file` (one name in it, besides the new file) goes with the folder.
  void AlsoRemove(std::string_view file);
  // The folder becomes the user's: its mark goes and it stays, with what
  // it holds, when the object goes. With `onSignal`, only when a signal
  // ends the command, which then prints `notice` on standard error.
  void Keep();
  void KeepOnSignal(const std::string& notice);

 private:
  void Remove();

  UniqueFd parent_;
  UniqueFd folder_;
  UniqueFd mark_;
  std::string name_;
  std::string extra_;
  int slot_ = -1;
};

// Removes the command's own folders that killed runs left in `parent`: named
// `prefix` and six letters or digits, this user's, holding the command's
// mark (a regular file of this user's with one link, that says it is the
// command's and which other file the run put there), the mark not locked
// by a running command, and older than `minAge`; with `minAge` zero (a
// folder that the caller holds locked against other writers) no age is
// asked at all, whatever the folder's times say. Only the new file, the
// file the mark names and the mark are removed; a folder that holds
// anything else, or no such mark, stays with all it holds.
void RemoveLeftoverFolders(int parent, std::string_view prefix, std::chrono::seconds minAge);

}  // namespace cli
