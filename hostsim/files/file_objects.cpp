/*
 * Simulates the host's path and file objects, with files either in memory or on disk. A path goes
 * from SetFromText() into a PathnameObject, through SetPath() into a File2Object, and on to the
 * streams made from it. Host operations hand their name, log arguments and a body to operation()
 * or counting(), and the body does the work and answers for its own success.
 * state_.memoryFiles.Serves() decides by path whether the memory store or the platform functions
 * are used.
 */
#include "hostsim/files/file_objects.h"

#include <cstring>

#include "host/ids.h"
#include "hostsim/checks/log_format.h"
#include "hostsim/files/platform_files.h"
#include "hostsim/files/stream_object.h"
#include "hostsim/host_state.h"

namespace hostsim {

PathnameObject::PathnameObject(HostState& state, std::string name)
    : HostObject(state, "pathname", std::move(name), true, nullptr) {}

HostStatus PathnameObject::SetFromText(const char* text, int32_t a, int32_t b, int32_t c) {
  const auto args = [&] {
    return TextArgument(text) + ", " + std::to_string(a) + ", " + std::to_string(b) + ", " +
           std::to_string(c);
  };
  return operation("SetFromText", args, [&](const Gate&) {
    // A std::string must not be assigned from a null pointer, so null is turned away first and the
    // old text stays.
    if (text == nullptr) {
      misuse("SetFromText without a text");
      return kStatusFailed;
    }
    text_ = text;
    return kStatusOk;
  });
}

HostStatus PathnameObject::Check(int32_t flags) {
  return operation(
      "Check", [&] { return std::to_string(flags); },
      [&](const Gate& g) {
        // The body can run under a fault too; the fault's status then wins over what the folder
        // test would say.
        if (g.faulted) return g.status;
        // A served path needs no folder on disk.
        if (state_.memoryFiles.Serves(text_)) return kStatusOk;
        return platform::IsFolder(platform::FolderOf(text_)) ? kStatusOk : kStatusFileNotFound;
      });
}

HostStatus PathnameObject::PathnameStep() {
  return operation("PathnameStep", noArguments, [](const Gate&) { return kStatusOk; });
}

HostStatus PathnameObject::TextStep(const char* text) {
  return operation(
      "TextStep", [&] { return TextArgument(text); }, [](const Gate&) { return kStatusOk; });
}

HostStatus PathnameObject::GetText(char* buffer, int32_t size, int32_t flags) {
  const auto args = [&] { return std::to_string(size) + ", " + std::to_string(flags); };
  // A size of 0 or less is passed on as a null place, because the body needs size to be at least
  // 1: its unsigned size - 1 would wrap otherwise.
  return operation(
      "GetText", args, Place<char>{size > 0 ? buffer : nullptr, '\0', "room for the text"},
      [&](const Gate&) {
        // With size 8 and a text of 12 characters, 7 are copied and the eighth byte ends the text;
        // a text of 3 is copied whole.
        const size_t n = text_.size() < static_cast<size_t>(size) - 1 ? text_.size() : size - 1;
        std::memcpy(buffer, text_.data(), n);
        buffer[n] = '\0';
        return kStatusOk;
      });
}

File2Object::File2Object(HostState& state, std::string name)
    : HostObject(state, "file2", std::move(name), true, &kFile2InterfaceId) {}

// To be tested before *path_ is used, since path_ is empty until a SetPath() succeeds.
bool File2Object::bound(const char* op) {
  if (path_) return true;
  misuse(std::string(op) + " before SetPath");
  return false;
}

HostStatus File2Object::SetPath(HostPathname* pathname) {
  auto* ours = dynamic_cast<PathnameObject*>(pathname);
  // Worked out once for both the log arguments and the body, so neither reads the text of a
  // missing or dead pathname.
  const bool live = ours != nullptr && !ours->dead();
  const auto args = [&] { return live ? TextArgument(ours->text().c_str()) : std::string("null"); };
  return operation("SetPath", args, [&](const Gate&) {
    if (!live) {
      misuse("SetPath without a live pathname");
      return kStatusFailed;
    }
    path_ = ours->text();
    return kStatusOk;
  });
}

HostStatus File2Object::NewPathname(HostPathname** pathname) {
  return operation("NewPathname", noArguments,
                   Place<HostPathname*>{pathname, nullptr, "a place for the pathname"},
                   [&](const Gate&) {
                     *pathname = state_.objects.make<PathnameObject>(state_, "pathname");
                     return kStatusOk;
                   });
}

HostStatus File2Object::GetStream(int32_t mode, HostStream** stream) {
  return operation(
      "GetStream", [&] { return std::to_string(mode); },
      Place<HostStream*>{stream, nullptr, "a place for the stream"},
      [&](const Gate&) {
        // The path is needed now, as the stream is built with it; the mode is only logged.
        if (!bound("GetStream")) return kStatusFailed;
        *stream = state_.objects.make<StreamObject>(state_, "stream", *path_);
        return kStatusOk;
      });
}

HostStatus File2Object::Prepare() {
  // Checks only that a path is set; the file is not touched.
  return operation("Prepare", noArguments,
                   [&](const Gate&) { return bound("Prepare") ? kStatusOk : kStatusFailed; });
}

// Only a regular file exists as a file: a folder, a FIFO or a device of the
// name is none, and stat tells without opening it.
int32_t File2Object::Exists() {
  return counting("Exists", noArguments, std::nullopt, 0, [&] {
    if (!bound("Exists")) return 0;
    const MemoryFiles& memory = state_.memoryFiles;
    // The store that serves the path answers alone: a file missing from memory is not looked up on
    // disk.
    const bool there =
        memory.Serves(*path_) ? memory.IsRegularFile(*path_) : platform::IsRegularFile(*path_);
    return there ? 1 : 0;
  });
}

HostStatus File2Object::CreateFile() {
  return operation("CreateFile", noArguments, [&](const Gate&) {
    // The body stops here without a path, as the lines below dereference path_.
    if (!bound("CreateFile")) return kStatusFailed;
    MemoryFiles& memory = state_.memoryFiles;
    const bool made =
        memory.Serves(*path_) ? memory.CreateEmptyFile(*path_) : platform::CreateEmptyFile(*path_);
    if (!made) return kStatusFailed;
    return kStatusOk;
  });
}

HostStatus File2Object::DeleteFile() {
  return operation("DeleteFile", noArguments, [&](const Gate&) {
    if (!bound("DeleteFile")) return kStatusFailed;
    MemoryFiles& memory = state_.memoryFiles;
    // For a served path platform::RemoveFile() is not called, so a disk file of the same name
    // stays.
    const bool removed =
        memory.Serves(*path_) ? memory.RemoveFile(*path_) : platform::RemoveFile(*path_);
    if (!removed) return kStatusFailed;
    return kStatusOk;
  });
}

FileObject::FileObject(HostState& state, std::string name)
    : HostObject(state, "file", std::move(name), true, &kFileInterfaceId) {}

}  // namespace hostsim
