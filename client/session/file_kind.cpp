/*
 * Asks the file system for a name's type and sorts whatever is not a regular file into a kind the
 * caller can name.
 */
#include "client/session/file_kind.h"

#include <filesystem>
#include <system_error>

#include "client/session/utf8_path.h"

namespace client {

std::optional<FileKind> NotRegularFile(const std::string& utf8Name) {
  namespace fs = std::filesystem;
  std::error_code failed;
  // status() asks the file system and opens nothing.
  const fs::file_status status = fs::status(PathFromUtf8(utf8Name), failed);
  // Links have been followed, so a link to a folder counts as a folder. A failed query gives
  // nothing.
  if (failed) return std::nullopt;
  switch (status.type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:
      return std::nullopt;
    case fs::file_type::directory:
      return FileKind::kFolder;
    case fs::file_type::fifo:
      return FileKind::kNamedPipe;
    case fs::file_type::character:
    case fs::file_type::block:
      return FileKind::kDevice;
    case fs::file_type::socket:
      return FileKind::kSocket;
    default:
      return FileKind::kOther;
  }
}

}  // namespace client
