/*
 * Keeps served files in a map whose entries have three meanings: a missing entry leaves the path
 * to the disk, a null body is a served path without a file, and a body is a file. Bodies are
 * shared with the streams opened on them, so what a stream writes is what Take later hands over.
 */
#include "hostsim/files/memory_files.h"

namespace hostsim {

// The body of OpenFile that makes a stream of memory, one per platform.
std::FILE* OpenMemoryStream(std::shared_ptr<MemoryFiles::Body> body, bool forWriting);

bool MemoryFiles::Serve(const std::string& path, std::optional<std::string> bytes) {
  if (!Available()) return false;
  std::shared_ptr<Body> body;
  if (bytes) body = std::make_shared<Body>(Body{std::move(*bytes)});
  files_[path] = std::move(body);
  return true;
}

std::optional<std::string> MemoryFiles::Take(const std::string& path) {
  const auto found = files_.find(path);
  if (found == files_.end() || found->second == nullptr) return std::nullopt;
  std::string bytes = std::move(found->second->bytes);
  // The entry stays in the map, so later calls for this path find no file here instead of falling
  // through to the disk.
  found->second = nullptr;
  return bytes;
}

bool MemoryFiles::IsRegularFile(const std::string& path) const {
  const auto found = files_.find(path);
  return found != files_.end() && found->second != nullptr;
}

bool MemoryFiles::CreateEmptyFile(const std::string& path) {
  const auto found = files_.find(path);
  if (found == files_.end()) return false;
  if (found->second == nullptr) {
    found->second = std::make_shared<Body>();
  } else {
    // Emptied in place, so a stream already open on this body shares the change.
    found->second->bytes.clear();
  }
  return true;
}

bool MemoryFiles::RemoveFile(const std::string& path) {
  const auto found = files_.find(path);
  if (found == files_.end() || found->second == nullptr) return false;
  found->second = nullptr;
  return true;
}

std::FILE* MemoryFiles::OpenFile(const std::string& path, bool forWriting, uint64_t* size) {
  const auto found = files_.find(path);
  if (found == files_.end() || found->second == nullptr) return nullptr;
  std::FILE* file = OpenMemoryStream(found->second, forWriting);
  if (file != nullptr) *size = found->second->bytes.size();
  return file;
}

}  // namespace hostsim
