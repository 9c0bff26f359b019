// Windows: a private folder of the command's, marked as its own
// (private_write_names.h): made new under a name nobody had, beside the
// file or in the user's temporary folder, with a mark file held locked
// while the command lives. It goes with what it holds when the object
// goes, and also when Ctrl+C or Ctrl+Break ends the command first: the
// mark last, and only once the new file is gone, so that what a write
// still holds open stays marked for a later run to remove. A folder that a
// kill left is recognised by its name and its mark, unlocked, and removed
// by a later run, as on POSIX systems.
#pragma once

#include <string>
#include <string_view>

#include "cli/careful_write/system_failure.h"

namespace cli {

class MarkedFolder {
 public:
  MarkedFolder() = default;
  ~MarkedFolder();
  MarkedFolder(const MarkedFolder&) = delete;
  MarkedFolder& operator=(const MarkedFolder&) = delete;

  // Makes it in `parent` (UTF-8; "" is the working folder), named `prefix`
  // and six letters or digits; `also` is the one other file the command
  // will put there, which the mark names. False with *failure when none
  // can be made.
  bool Make(const std::string& parent, SystemFailure* failure, std::string_view prefix = "",
            std::string_view also = "");
  const std::string& folder() const { return folder_; }
  // The name the new file gets in it.
  const std::string& file() const { return file_; }
  // The folder becomes the user's: its mark goes and it stays, with what
  // it holds, when the object goes.
  void Keep();

 private:
  void Remove();

  std::string folder_;
  std::string file_;
  int slot_ = -1;
};

// Removes the command's own folders that killed runs left in `parent`:
// named `prefix` (the private folders' by default) and six letters or
// digits, holding the command's mark (a file of one link, saying what it
// is and which other file the run put there), not locked by a running
// command, and holding nothing but the new file, that other file and the
// mark. Any other folder, whatever its name, stays with all it holds.
void RemoveLeftoverFolders(const std::string& parent, std::string_view prefix = "");

}  // namespace cli
