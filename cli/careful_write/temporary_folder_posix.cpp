#include <fcntl.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>

#include "cli/careful_write/marked_folder_posix.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/temporary_folder.h"
#include "cli/careful_write/unique_fd_posix.h"
#include "cli/careful_write/system_calls_posix.h"

namespace cli {

struct TemporaryFolder::Held {
  MarkedFolder folder;
};

namespace {

std::string TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && base[0] == '/' ? base : "/tmp";
}

}  // namespace

TemporaryFolder::TemporaryFolder() : held_(std::make_unique<Held>()) {}
TemporaryFolder::~TemporaryFolder() = default;  // the marked folder goes by itself

bool TemporaryFolder::Make(std::string_view file, std::string* problem) {
  std::string base = TemporaryBase();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const UniqueFd parent(sys::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) {
    *problem = base + ": " + CauseText(errno);
    return false;
  }
  RemoveLeftoverFolders(parent.get(), kTemporaryFolderPrefix,
                        std::chrono::seconds(kTemporaryLeftoverSeconds));
  if (!held_->folder.Make(parent.get(), kTemporaryFolderPrefix, problem)) return false;
  held_->folder.AlsoRemove(file);
  file_ = (base == "/" ? "" : base) + "/" + held_->folder.name() + "/" + std::string(file);
  return true;
}

void TemporaryFolder::Keep() { held_->folder.Keep(); }
void TemporaryFolder::KeepOnSignal(const std::string& notice) {
  held_->folder.KeepOnSignal(notice);
}

}  // namespace cli
