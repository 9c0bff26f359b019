// A host and a fresh folder, with helpers that make file2 objects bound to
// files of the folder.
#pragma once

#include <string>

#include "host/file2.h"
#include "host/ids.h"
#include "host_fixture.h"
#include "temp_dir.h"
#include "valuetext/windows1252.h"

class FileObjectsTest : public HostTest {
 protected:
  HostFile2* newFile2() {
    void* object = nullptr;
    EXPECT_EQ(host.callback()->CreateInstance(&kFile2ClassId, &kFile2InterfaceId, &object),
              kStatusOk);
    return static_cast<HostFile2*>(object);
  }

  // A pathname holding `path` (UTF-8, converted to the host's bytes).
  HostPathname* newPathname(HostFile2* file2, const std::string& path) {
    HostPathname* pathname = nullptr;
    EXPECT_EQ(file2->NewPathname(&pathname), kStatusOk);
    std::string bytes;
    EXPECT_TRUE(valuetext::Utf8ToWindows1252(path, &bytes, nullptr)) << path;
    EXPECT_EQ(pathname->SetFromText(bytes.c_str(), -1, 0, 0), kStatusOk);
    return pathname;
  }

  // A file2 object bound to `path`; the caller releases it.
  HostFile2* bound(const std::string& path) {
    HostFile2* file2 = newFile2();
    HostPathname* pathname = newPathname(file2, path);
    EXPECT_EQ(file2->SetPath(pathname), kStatusOk);
    pathname->Release();
    return file2;
  }

  TempDir dir;
};
