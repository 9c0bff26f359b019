/*
 * Gives a command a folder of its own for one named file and removes it again unless Keep was
 * called. On Windows the object holds the folder's path and its destructor deletes the tree;
 * elsewhere a folder object makes and removes it, and the code here finds the base, clears
 * leftovers and composes the file's name. Make has to succeed before that name is of use.
 */
#include "cli/careful_write/temporary_folder.h"

#ifdef _WIN32
#include <filesystem>
#include <system_error>

#include "cli/platform/platform.h"
#include "client/session/utf8_path.h"

using hostsim::PathFromUtf8;
using hostsim::Utf8FromPath;
#else
#include <fcntl.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>

#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/unique_fd.h"

#endif

namespace cli {

#ifdef _WIN32

TemporaryFolder::~TemporaryFolder() {
  // An empty folder_ means that Make has not run or has failed, so there is nothing to remove.
  if (folder_.empty() || kept_) return;
  std::error_code ignored;
  std::filesystem::remove_all(PathFromUtf8(folder_), ignored);
}

bool TemporaryFolder::Make(std::string_view file, std::string* problem) {
  folder_ = MakePrivateFolder();
  if (folder_.empty()) {
    *problem = "no folder can be made in the temporary folder";
    return false;
  }
  file_ = Utf8FromPath(PathFromUtf8(folder_) / PathFromUtf8(std::string(file)));
  return true;
}

void TemporaryFolder::Keep() { kept_ = true; }
void TemporaryFolder::KeepOnSignal(const std::string&) {}

#else

namespace {

std::string TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  // A relative TMPDIR counts as unset, since its meaning would change with the current folder.
  return base != nullptr && base[0] == '/' ? base : "/tmp";
}

}  // namespace

TemporaryFolder::~TemporaryFolder() = default;  // the marked folder goes by itself

bool TemporaryFolder::Make(std::string_view file, std::string* problem) {
  std::string base = TemporaryBase();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const UniqueFd parent(open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) {
    *problem = base + ": " + std::strerror(errno);
    return false;
  }
  RemoveLeftoverFolders(parent.get(), kTemporaryFolderPrefix,
                        std::chrono::seconds(kTemporaryLeftoverSeconds));
  if (!folder_.Make(parent.get(), kTemporaryFolderPrefix, problem)) return false;
  folder_.AlsoRemove(file);
  // A base of "/" is dropped so that the name does not start with two slashes: "/" gives
  // "/NAME/FILE", "/tmp" gives "/tmp/NAME/FILE".
  file_ = (base == "/" ? "" : base) + "/" + folder_.name() + "/" + std::string(file);
  return true;
}

void TemporaryFolder::Keep() { folder_.Keep(); }
void TemporaryFolder::KeepOnSignal(const std::string& notice) { folder_.KeepOnSignal(notice); }

#endif

}  // namespace cli
