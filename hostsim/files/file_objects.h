// The file2, pathname and file objects, on the real file system. A file2
// object is bound to the text of a pathname (Windows-1252) and answers for
// the file of that path; each stream it hands out keeps its own copy of
// the path, so it stays usable after the file2 object is released.
#pragma once

#include <optional>
#include <string>

#include "host/file.h"
#include "host/file2.h"
#include "host/pathname.h"
#include "hostsim/objects/objects.h"

namespace hostsim {

class PathnameObject final : public HostObject<HostPathname> {
 public:
  PathnameObject(HostState& state, std::string name);

  HostStatus SBX_CALL SetFromText(const char* text, int32_t a, int32_t b, int32_t c) override;
  // kStatusFileNotFound when the folder of the path does not exist (a path
  // without a folder is in the working directory); never because the file
  // itself does not exist yet.
  HostStatus SBX_CALL Check(int32_t flags) override;
  HostStatus SBX_CALL PathnameStep() override;
  HostStatus SBX_CALL TextStep(const char* text) override;
  HostStatus SBX_CALL GetText(char* buffer, int32_t size, int32_t flags) override;

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class File2Object final : public HostObject<HostFile2> {
 public:
  File2Object(HostState& state, std::string name);

  HostStatus SBX_CALL SetPath(HostPathname* pathname) override;
  HostStatus SBX_CALL NewPathname(HostPathname** pathname) override;
  HostStatus SBX_CALL GetStream(int32_t mode, HostStream** stream) override;
  HostStatus SBX_CALL Prepare() override;
  int32_t SBX_CALL Exists() override;
  // Creates an empty file, emptying one that exists.
  HostStatus SBX_CALL CreateFile() override;
  // Fails when there is no regular file to delete.
  HostStatus SBX_CALL DeleteFile() override;

 private:
  // Operations of an unbound file2 object fail.
  bool bound(const char* op);
  std::optional<std::string> path_;
};

class FileObject final : public HostObject<HostFile> {
 public:
  FileObject(HostState& state, std::string name);
};

}  // namespace hostsim
