/*
 * Simulates the host's path and file objects on the real file system. A path travels from
 * SetFromText() into a PathnameObject, through SetPath() into a File2Object, and from there into
 * the file operations and the streams that GetStream() makes. Methods call enter() first and most
 * stop when its gate is refused; otherwise the work is done and the gate's status returned, so a
 * fault can be reported although the work took place.
 */
#include "hostsim/file_objects.h"

#include <cstring>

#include "host/ids.h"
#include "hostsim/host_state.h"
#include "hostsim/log_format.h"
#include "hostsim/platform_files.h"
#include "hostsim/stream_object.h"

namespace hostsim {

PathnameObject::PathnameObject(HostState& state, std::string name)
    : HostObject(state, "pathname", std::move(name), true, nullptr) {}

HostStatus PathnameObject::SetFromText(const char* text, int32_t a, int32_t b, int32_t c) {
  const Gate g = enter("SetFromText", [&] {
    return textArgument(text) + ", " + std::to_string(a) + ", " + std::to_string(b) + ", " +
           std::to_string(c);
  });
  if (g.refused) return g.status;
  if (text == nullptr) {
    misuse("SetFromText without a text");
    return kStatusFailed;
  }
  text_ = text;
  return g.status;
}

HostStatus PathnameObject::Check(int32_t flags) {
  const Gate g = enter("Check", [&] { return std::to_string(flags); });
  // Tests faulted, not refused: the result below comes from the file system, so a fault's status
  // must be answered here or it would be lost.
  if (g.faulted) return g.status;
  // Only the folder has to exist; the file itself may still be missing.
  return platform::isFolder(platform::folderOf(text_)) ? kStatusOk : kStatusFileNotFound;
}

HostStatus PathnameObject::PathnameStep() { return enter("PathnameStep").status; }

// The text is logged but not stored, so text_ keeps its value.
HostStatus PathnameObject::TextStep(const char* text) {
  return enter("TextStep", [&] { return textArgument(text); }).status;
}

HostStatus PathnameObject::GetText(char* buffer, int32_t size, int32_t flags) {
  const Gate g =
      enter("GetText", [&] { return std::to_string(size) + ", " + std::to_string(flags); });
  if (buffer == nullptr || size <= 0) {
    misuse("GetText without room for the text");
    return kStatusFailed;
  }
  if (g.refused) return g.status;
  // Leaves room for the terminator: with size 4, "abcdef" becomes "abc". The check above keeps
  // size at 1 or more, without which size - 1 would wrap.
  const size_t n = text_.size() < static_cast<size_t>(size) - 1 ? text_.size() : size - 1;
  std::memcpy(buffer, text_.data(), n);
  buffer[n] = '\0';
  return g.status;
}

File2Object::File2Object(HostState& state, std::string name)
    : HostObject(state, "file2", std::move(name), true, &kFile2InterfaceId) {}

bool File2Object::bound(const char* op) {
  if (path_) return true;
  misuse(std::string(op) + " before SetPath");
  return false;
}

HostStatus File2Object::SetPath(HostPathname* pathname) {
  // The cast gives null both for a null pointer and for a pathname of another class.
  auto* ours = dynamic_cast<PathnameObject*>(pathname);
  const Gate g = enter("SetPath", [&] {
    return ours == nullptr || ours->dead() ? std::string("null")
                                           : textArgument(ours->text().c_str());
  });
  if (g.refused) return g.status;
  if (ours == nullptr || ours->dead()) {
    misuse("SetPath without a live pathname");
    return kStatusFailed;
  }
  path_ = ours->text();
  return g.status;
}

HostStatus File2Object::NewPathname(HostPathname** pathname) {
  const Gate g = enter("NewPathname");
  if (pathname == nullptr) {
    misuse("NewPathname without a place for the pathname");
    return kStatusFailed;
  }
  *pathname = nullptr;
  // Tested after the null is stored, so a refused call still leaves the caller a null pointer.
  if (g.refused) return g.status;
  *pathname = state_.objects.make<PathnameObject>(state_, "pathname");
  return g.status;
}

HostStatus File2Object::GetStream(int32_t mode, HostStream** stream) {
  // The mode only goes into the log; the stream is not told of it.
  const Gate g = enter("GetStream", [&] { return std::to_string(mode); });
  if (stream == nullptr) {
    misuse("GetStream without a place for the stream");
    return kStatusFailed;
  }
  *stream = nullptr;
  if (g.refused) return g.status;
  if (!bound("GetStream")) return kStatusFailed;
  *stream = state_.objects.make<StreamObject>(state_, "stream", *path_);
  return g.status;
}

HostStatus File2Object::Prepare() {
  const Gate g = enter("Prepare");
  if (g.refused) return g.status;
  return bound("Prepare") ? g.status : kStatusFailed;
}

int32_t File2Object::Exists() {
  const Gate g = enter("Exists");
  // The answer is a number, so a fault's status is returned as that number, for example 0 for
  // "no".
  if (g.faulted) return g.status;
  return bound("Exists") && platform::isRegularFile(*path_) ? 1 : 0;
}

HostStatus File2Object::CreateFile() {
  const Gate g = enter("CreateFile");
  if (g.refused) return g.status;
  // bound() comes first because || then skips the file call when there is no path to dereference.
  if (!bound("CreateFile") || !platform::createEmptyFile(*path_)) return kStatusFailed;
  return g.status;
}

HostStatus File2Object::DeleteFile() {
  const Gate g = enter("DeleteFile");
  if (g.refused) return g.status;
  if (!bound("DeleteFile") || !platform::removeFile(*path_)) return kStatusFailed;
  return g.status;
}

FileObject::FileObject(HostState& state, std::string name)
    : HostObject(state, "file", std::move(name), true, &kFileInterfaceId) {}

}  // namespace hostsim
