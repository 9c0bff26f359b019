// Windows: the file-system steps of a careful write (replace_file_windows.cpp;
// the Linux build's are in safe_write_posix.cpp). Paths are UTF-8.
//
// A symbolic link is followed and its target replaced; a file of several
// hard links is written in place so that every name sees the new value; the
// new file takes the old one's place with what the old one carries that
// Windows keeps (its attributes, and through ReplaceFileW its security
// descriptor and streams).
#pragma once

#include <functional>
#include <string>

#include "cli/careful_write/system_failure.h"
#include "cli/edge/command_result.h"

namespace cli {

struct WalkedName {
  std::string path;    // the file to replace, symbolic links followed
  std::string folder;  // its folder; "" is the working folder
  bool exists = false;
  bool regular = false;  // a regular file (false when it does not exist)
};

// Follows symbolic links from `path` to the name that holds (or would
// hold) the file. false with *problem (naming `path`) when the chain
// cannot be followed.
bool WalkToFile(const std::string& path, WalkedName* target, CallResult* problem);

// Whether this user may write the existing file (access W_OK), or make
// files in the folder.
bool MayWriteFile(const std::string& path);
bool MayWriteFolder(const std::string& folder);
bool IsFolder(const std::string& folder);

// newFile, complete, takes target's place: given the old file's permissions
// and owner, synced, renamed over it and the folder synced; or, for a file
// of more than one name, copied into it and synced. false with *failure.
// `beforeRename` runs just before an existing file is renamed over, once
// it is known that the file will not be written in place: the moment for
// the caller to let go of its hold on the old file, which a rename needs.
bool ReplaceWith(const WalkedName& target, const std::string& newFile,
                 const std::function<void()>& beforeRename, SystemFailure* failure);

// Copies newFile into the existing target and syncs it: for a file this
// user may write in a folder where no new file can be made. Not atomic.
bool WriteInto(const WalkedName& target, const std::string& newFile, SystemFailure* failure);

}  // namespace cli
