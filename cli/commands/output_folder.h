// The folder that -o OUT is written into: checked before the subcommand
// runs, so that a missing folder is one answer for every subcommand (and
// edit does not open the editor for nothing).
#pragma once

#include <string>

namespace cli {

// Why OUT (UTF-8) cannot be written for its folder, in the command's
// words ("the folder out does not exist", "out is not a folder"); empty
// when its folder is there, or when it is the working folder.
std::string OutputFolderProblem(const std::string& output);

}  // namespace cli
