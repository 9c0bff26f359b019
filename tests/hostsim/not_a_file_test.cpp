// What holds a name without being a regular file (a folder, a FIFO, a
// device) is no file to the host: exists answers 0, create and delete
// refuse at once without opening or removing it, and a save onto it
// answers a result code instead of waiting on a FIFO for a reader.
#include <filesystem>
#include <string>
#include <vector>

#include "file_objects_fixture.h"
#include "lingo_calls.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

struct NotAFile {
  const char* what;
  std::string path;  // UTF-8
  bool inFolder;     // false: a device, which no folder lists
};

// The kinds this platform can make in a test folder.
std::vector<NotAFile> notFiles(const TempDir& dir) {
  std::filesystem::create_directory(dir.path() / "folder");
  std::vector<NotAFile> kinds = {{"a folder", dir.file("folder"), true}};
#ifdef _WIN32
  kinds.push_back({"the null device", "NUL", false});
#else
  if (mkfifo((dir.path() / "fifo").c_str(), 0600) == 0) {
    kinds.push_back({"a FIFO", dir.file("fifo"), true});
  }
  kinds.push_back({"the null device", "/dev/null", true});
#endif
  return kinds;
}

bool stillThere(const NotAFile& kind) {
  std::error_code ignored;
  return !kind.inFolder || std::filesystem::exists(PathFromUtf8(kind.path), ignored);
}

using NotAFileTest = FileObjectsTest;

TEST_F(NotAFileTest, File2RefusesItAtOnceAndLeavesItInPlace) {
  for (const NotAFile& kind : notFiles(dir)) {
    HostFile2* file2 = bound(kind.path);
    EXPECT_EQ(file2->Exists(), 0) << kind.what;
    EXPECT_EQ(file2->CreateFile(), kStatusFailed) << kind.what;
    EXPECT_EQ(file2->DeleteFile(), kStatusFailed) << kind.what;
    HostStream* stream = nullptr;
    ASSERT_EQ(file2->GetStream(0, &stream), kStatusOk);
    EXPECT_EQ(stream->Open(2, 1), kStatusFailed) << kind.what;
    stream->Release();
    file2->Release();
    EXPECT_TRUE(stillThere(kind)) << kind.what;
  }
}

class NotAFileLingoTest : public LingoTest {};

TEST_F(NotAFileLingoTest, ASaveAnswersACodeAndALoadFindsNoFile) {
  for (const NotAFile& kind : notFiles(dir)) {
    EXPECT_EQ(lingo.save(kind.path, "[#a: 1]"), "6001") << kind.what;  // could not create file
    EXPECT_EQ(lingo.load(kind.path), "9002") << kind.what;             // file not found
    EXPECT_TRUE(stillThere(kind)) << kind.what;
  }
}

}  // namespace
