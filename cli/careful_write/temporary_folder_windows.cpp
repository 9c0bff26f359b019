#include <filesystem>
#include <system_error>

#include "cli/careful_write/temporary_folder.h"
#include "cli/platform/platform.h"
#include "client/session/utf8_path.h"

namespace cli {

using client::PathFromUtf8;
using client::Utf8FromPath;

struct TemporaryFolder::Held {
  std::string folder;
  bool kept = false;
};

TemporaryFolder::TemporaryFolder() : held_(std::make_unique<Held>()) {}

TemporaryFolder::~TemporaryFolder() {
  if (held_->folder.empty() || held_->kept) return;
  std::error_code ignored;
  std::filesystem::remove_all(PathFromUtf8(held_->folder), ignored);
}

bool TemporaryFolder::Make(std::string_view file, std::string* problem) {
  held_->folder = MakePrivateFolder();
  if (held_->folder.empty()) {
    *problem = "no folder can be made in the temporary folder";
    return false;
  }
  file_ = Utf8FromPath(PathFromUtf8(held_->folder) / PathFromUtf8(std::string(file)));
  return true;
}

void TemporaryFolder::Keep() { held_->kept = true; }
void TemporaryFolder::KeepOnSignal(const std::string&) {}

}  // namespace cli
