// A folder of the command's own in the temporary folder ($TMPDIR, else
// /tmp; the user's temporary folder on Windows), for what a run keeps there
// while it works: standard input given as "-", the new bytes of an
// in-place write, the text that edit hands to the editor.
//
// On POSIX the temporary folder is trusted only when no other user can
// rename anything in it or in a folder above it: each of them this user's
// or root's, and writable by no one else unless sticky (as /tmp is). The
// folder made there is a marked folder (marked_folder_posix.h) named
// "stashbox-" and six letters or digits, which the command reaches only
// through its descriptor; it goes with its file when the object goes and
// when SIGINT, SIGTERM or SIGHUP ends the command first, and each new one
// first removes those of this user that a kill left, unlocked and older
// than a minute. A folder that is kept loses its mark first, so that no
// cleanup ever takes it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/edge/command_result.h"

namespace cli {

class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Makes the folder for one file of the given name. A temporary folder
  // that is not safe is refused (exit status 1); one that takes no folder
  // (full, read-only) is a system failure (exit status 3); both name it.
  CallResult Open(std::string_view file);
  // The same, false with *problem (the message's text).
  bool Make(std::string_view file, std::string* problem);
  // The file's real path (UTF-8), for messages and for another program
  // (the editor); empty before Make.
  const std::string& file() const { return file_; }
  // The name under which this process reaches the file: through the
  // folder's descriptor (/proc/self/fd/N/NAME on Linux), whatever happens
  // to the path meanwhile.
  const std::string& anchored() const { return anchored_; }
  // The descriptor that holds the folder's mark locked, -1 for none: a
  // program that inherits it keeps the folder from any cleanup while it
  // runs.
  int markDescriptor() const;
  // The folder and its file stay when the object goes: the user's now.
  void Keep();
  // The same only when a signal ends the command, which then prints
  // `notice` on standard error; an empty notice takes that back.
  void KeepOnSignal(const std::string& notice);

 private:
  // Each platform's folder (temporary_folder_posix.cpp, _windows.cpp).
  struct Held;
  std::unique_ptr<Held> held_;
  std::string file_;
  std::string anchored_;
};

// How old a folder in the temporary folder must be before a later run may
// take it for one that a kill left.
inline constexpr int kTemporaryLeftoverSeconds = 60;

}  // namespace cli
