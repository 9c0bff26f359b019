// Windows: a private folder of the command's, marked as its own
// (private_write_names.h): made new beside the file under a name nobody
// had, with a mark file held locked while the write lives. It goes with
// what it holds when the object goes, and also when Ctrl+C or Ctrl+Break
// ends the command first; a folder that a kill left is recognised by its
// name and its mark, unlocked, and removed by a later write.
#pragma once

#include <string>

namespace cli {

class MarkedFolder {
 public:
  MarkedFolder() = default;
  ~MarkedFolder();
  MarkedFolder(const MarkedFolder&) = delete;
  MarkedFolder& operator=(const MarkedFolder&) = delete;

  // Makes it in `parent` (UTF-8; "" is the working folder); false with
  // *problem when none can be made.
  bool Make(const std::string& parent, std::string* problem);
  // The name the new file gets in it.
  const std::string& file() const { return file_; }

 private:
  void Remove();

  std::string folder_;
  std::string file_;
};

// Removes the command's own folders that killed writes left in `parent`:
// named as ours, marked, the mark not locked by a running write, and only
// while they hold nothing but the new file and the mark. A folder without
// the mark is the user's, whatever its name.
void RemoveLeftoverFolders(const std::string& parent);

}  // namespace cli
