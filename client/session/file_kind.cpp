/*
 * Asks the file system what a name stands for and puts an unsuitable kind into words.
 */
#include "client/session/file_kind.h"

#include <filesystem>
#include <system_error>

#include "client/session/utf8_path.h"

namespace client {

std::optional<std::string> NotRegularFile(const std::string& utf8Name) {
  namespace fs = std::filesystem;
  std::error_code failed;
  // status() asks the file system and opens nothing.
  const fs::file_status status = fs::status(PathFromUtf8(utf8Name), failed);
  // A status that cannot be had gives no kind, the same answer as for a regular file.
  if (failed) return std::nullopt;
  switch (status.type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:
      return std::nullopt;
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a named pipe";
    case fs::file_type::character:
    case fs::file_type::block:
      return "a device";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

}  // namespace client
