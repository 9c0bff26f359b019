// Files served from memory: the file objects and streams of a served path
// see the bytes kept in memory and never the disk, through every call the
// module makes for a load and a save.
#include "hostsim/files/memory_files.h"

#include <filesystem>
#include <string>

#include "file_objects_fixture.h"
#include "host/stream.h"

namespace {

class MemoryFilesTest : public FileObjectsTest {
 protected:
  void SetUp() override {
    if (!hostsim::MemoryFiles::Available()) GTEST_SKIP() << "no memory streams on this platform";
  }

  HostStream* open(HostFile2* file2, int32_t mode) {
    HostStream* stream = nullptr;
    EXPECT_EQ(file2->GetStream(0, &stream), kStatusOk);
    EXPECT_EQ(stream->Open(mode, 1), kStatusOk);
    return stream;
  }

  static void close(HostStream* stream) {
    EXPECT_EQ(stream->Close(), kStatusOk);
    stream->Release();
  }

  // A path on the disk, so that the test sees that nothing reaches it.
  std::string path() { return dir.file("served.sbx"); }
};

TEST_F(MemoryFilesTest, AServedFileIsReadFromMemory) {
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  ASSERT_TRUE(host.serveFromMemory(path(), bytes));
  HostFile2* file2 = bound(path());
  EXPECT_EQ(file2->Exists(), 1);
  HostStream* stream = open(file2, kStreamRead);
  // A small read through the window, a seek back, and one large read.
  std::string got(10, '\0');
  EXPECT_EQ(stream->Read(got.data(), 10, nullptr), kStatusOk);
  EXPECT_EQ(got, bytes.substr(0, 10));
  EXPECT_EQ(stream->SetPosition(5), kStatusOk);
  got.assign(bytes.size() - 5, '\0');
  EXPECT_EQ(stream->Read(got.data(), static_cast<uint32_t>(got.size()), nullptr), kStatusOk);
  EXPECT_EQ(got, bytes.substr(5));
  EXPECT_NE(stream->Read(got.data(), 1, nullptr), kStatusOk);  // at the end
  close(stream);
  file2->Release();
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(MemoryFilesTest, ASaveDeletesCreatesAndWritesInMemory) {
  ASSERT_TRUE(host.serveFromMemory(path(), std::string("old")));
  HostFile2* file2 = bound(path());
  EXPECT_EQ(file2->DeleteFile(), kStatusOk);
  EXPECT_EQ(file2->Exists(), 0);
  EXPECT_NE(file2->DeleteFile(), kStatusOk);  // nothing left to delete
  EXPECT_EQ(file2->CreateFile(), kStatusOk);
  EXPECT_EQ(file2->Exists(), 1);
  HostStream* stream = open(file2, kStreamWrite);
  const std::string large(100000, 'x');
  EXPECT_EQ(stream->Write("head", 4, nullptr), kStatusOk);
  EXPECT_EQ(stream->Write(large.data(), static_cast<uint32_t>(large.size()), nullptr), kStatusOk);
  EXPECT_EQ(stream->SetPosition(0), kStatusOk);  // the header is written last, as a save does
  EXPECT_EQ(stream->Write("HEAD", 4, nullptr), kStatusOk);
  EXPECT_EQ(stream->FinishWriting(), kStatusOk);
  close(stream);
  file2->Release();
  EXPECT_EQ(host.takeMemoryFile(path()), "HEAD" + large);
  EXPECT_EQ(host.takeMemoryFile(path()), std::nullopt);  // handed over
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(MemoryFilesTest, APathServedWithoutBytesHasNoFileAndNeedsNoFolder) {
  const std::string inMissingFolder = dir.file("no such folder/served.sbx");
  ASSERT_TRUE(host.serveFromMemory(inMissingFolder, std::nullopt));
  HostFile2* file2 = bound(inMissingFolder);
  EXPECT_EQ(file2->Exists(), 0);
  HostStream* stream = nullptr;
  EXPECT_EQ(file2->GetStream(0, &stream), kStatusOk);
  EXPECT_NE(stream->Open(kStreamRead, 1), kStatusOk);
  stream->Release();
  HostPathname* pathname = newPathname(file2, inMissingFolder);
  EXPECT_EQ(pathname->Check(0), kStatusOk);
  pathname->Release();
  file2->Release();
}

TEST_F(MemoryFilesTest, OtherPathsAreStillTheDisks) {
  ASSERT_TRUE(host.serveFromMemory(path(), std::string("memory")));
  HostFile2* file2 = bound(dir.file("other.sbx"));
  EXPECT_EQ(file2->CreateFile(), kStatusOk);
  file2->Release();
  EXPECT_TRUE(std::filesystem::exists(dir.file("other.sbx")));
  EXPECT_FALSE(std::filesystem::exists(path()));
}

}  // namespace
