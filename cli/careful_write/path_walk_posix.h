// Finds the folder that holds a file and the file's name in it, link by
// link from the working folder or the root, as the kernel resolves a name,
// but holding each folder open so that nothing checked can be swapped
// afterwards: the caller works from the folder's descriptor alone. A
// symbolic link that another user made in a sticky folder that everyone
// may write (/tmp) is refused wherever it stands in the path, as the
// kernel's protected-symlinks rule has it, whether or not the kernel
// applies that rule itself. POSIX only.
#pragma once

#include <string>

#include "cli/careful_write/system_calls_posix.h"
#include "cli/careful_write/unique_fd_posix.h"

namespace cli {

struct WalkedName {
  UniqueFd folder;   // an O_PATH descriptor of the folder
  std::string name;  // the last part, no link: the file, or where a new one goes
};

enum class WalkOutcome {
  kFound,        // *walked holds the folder and the name
  kRefused,      // a link that may not be followed; *problem says so
  kUnreachable,  // a part of the path is missing or no folder: left to the module
  kChanged,      // a part changed between the look at it and its use: walk again
  kFailed,       // the system refused a step (no descriptor left, no memory,
                 // permission denied ...): *failure says which
};

WalkOutcome WalkToFile(const std::string& path, WalkedName* walked, std::string* problem,
                       SystemFailure* failure = nullptr);

}  // namespace cli
