// Whether two names lead to one file, after links: -o naming the file a
// subcommand reads or changes.
#pragma once

#include <string>

namespace cli {

// Both names (UTF-8) hold an existing file, and it is the same one (the
// same device and inode, or the same file index on Windows).
bool SameFile(const std::string& first, const std::string& second);

// `name` holds an existing file that is `input` itself or, when `input` is
// a folder, one of the files in it.
bool ReadsFile(const std::string& input, const std::string& name);

}  // namespace cli
