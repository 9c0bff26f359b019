// Windows: the file-system steps of a careful write (replace_file_windows.cpp;
// the Linux build's are in safe_write_posix.cpp). Paths are UTF-8.
//
// A symbolic link is followed and its target replaced; a file of several
// hard links is written in place so that every name sees the new value; the
// new file takes the old one's place with what the old one carries that
// Windows keeps (its attributes, and through ReplaceFileW its security
// descriptor and streams).
#pragma once

#include <string>

namespace cli {

struct ReplaceTarget {
  std::string path;    // the file to replace, symbolic links followed
  std::string folder;  // its folder; "" is the working folder
  bool exists = false;
  bool regular = false;  // a regular file (false when it does not exist)
};

// Follows symbolic links from `path` to the name that holds (or would
// hold) the file. false with *problem when the chain cannot be followed.
bool FindReplaceTarget(const std::string& path, ReplaceTarget* target, std::string* problem);

// Whether this user may write the existing file (access W_OK), or make
// files in the folder.
bool MayWriteFile(const std::string& path);
bool MayWriteFolder(const std::string& folder);
bool IsFolder(const std::string& folder);

// newFile, complete, takes target's place: given the old file's permissions
// and owner, synced, renamed over it and the folder synced; or, for a file
// of more than one name, copied into it and synced. false with *problem.
bool ReplaceWith(const ReplaceTarget& target, const std::string& newFile, std::string* problem);

// Copies newFile into the existing target and syncs it: for a file this
// user may write in a folder where no new file can be made. Not atomic.
bool WriteInto(const ReplaceTarget& target, const std::string& newFile, std::string* problem);

// A folder beside the target, made new for one write with the mark that
// makes it the command's (private_write_names.h) held locked, and removed
// with what it holds when the object goes, and also when Ctrl+C or
// Ctrl+Break ends the command first.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // false with *problem when none can be made.
  bool Make(const std::string& besideFolder, std::string* problem);
  // The name the new file gets in it.
  const std::string& file() const { return file_; }

 private:
  void Remove();

  std::string folder_;
  std::string file_;
};

// Removes private folders that killed writes left in the folder: named as
// ours, marked, the mark not locked by a running write, and only while they
// hold nothing but the new file and the mark. A folder without the mark is
// the user's, whatever its name.
void RemoveLeftoverPrivateFolders(const std::string& folder);

}  // namespace cli
