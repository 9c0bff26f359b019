// Windows: the folder is a marked folder (marked_folder_windows.h) in the
// user's temporary folder, which is the user's own; each new one first
// removes those that killed runs left there.
#include "cli/careful_write/marked_folder_windows.h"
#include "cli/careful_write/private_write_names.h"
#include "cli/careful_write/temporary_folder.h"
#include "cli/platform/platform.h"

namespace cli {

struct TemporaryFolder::Held {
  MarkedFolder folder;
};

TemporaryFolder::TemporaryFolder() : held_(std::make_unique<Held>()) {}
TemporaryFolder::~TemporaryFolder() = default;  // the marked folder goes by itself

CallResult TemporaryFolder::Open(std::string_view file) {
  const std::string base = TemporaryFolderPath();
  if (base.empty()) return CallResult::Fault("the user's temporary folder cannot be found");
  RemoveLeftoverFolders(base, kTemporaryFolderPrefix);
  SystemFailure failure;
  if (!held_->folder.Make(base, &failure, kTemporaryFolderPrefix, file)) {
    // A system failure (exit status 3), worded where every such failure is.
    client::Outcome failed =
        client::Outcome::SystemFailure("make a folder in", base, failure.error);
    failed.system.native = failure.native;
    return failed;
  }
  file_ = held_->folder.folder() + "\\" + std::string(file);
  anchored_ = file_;
  return CallResult::Ok();
}

bool TemporaryFolder::Make(std::string_view file, std::string* problem) {
  const CallResult made = Open(file);
  if (!made.ok()) *problem = made.Text();
  return made.ok();
}

int TemporaryFolder::markDescriptor() const { return -1; }

void TemporaryFolder::Keep() { held_->folder.Keep(); }
void TemporaryFolder::KeepOnSignal(const std::string&) {}

}  // namespace cli
