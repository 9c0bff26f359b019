// A folder of the command's own in the temporary folder ($TMPDIR, else
// /tmp; the user's temporary folder on Windows), for what a run keeps there
// while it works: standard input given as "-", the new bytes of an
// in-place write, the text that edit hands to the editor.
//
// On POSIX it is a marked folder (marked_folder_posix.h) named "stashbox-" and
// six letters or digits: it goes with its file when the object goes and
// when SIGINT, SIGTERM or SIGHUP ends the command first, and each new one
// first removes those of this user that a kill left, unlocked and older
// than a minute. A folder that is kept loses its mark first, so that no
// cleanup ever takes it.
#pragma once

#include <string>
#include <string_view>

#include <memory>

namespace cli {

class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Makes the folder for one file of the given name; false with *problem.
  bool Make(std::string_view file, std::string* problem);
  // The file's name (UTF-8), empty before Make.
  const std::string& file() const { return file_; }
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
};

// How old a folder in the temporary folder must be before a later run may
// take it for one that a kill left.
inline constexpr int kTemporaryLeftoverSeconds = 60;

}  // namespace cli
