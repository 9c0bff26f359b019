// The file2 and pathname objects on a temporary folder.
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "file_objects_fixture.h"

namespace {

using FilesTest = FileObjectsTest;

// Check looks at the folder part alone: a missing file is fine, a missing folder is not. A path
// without a folder, and even an empty path, passes.
TEST_F(FilesTest, CheckFailsOnlyWhenTheFolderIsMissing) {
  writeFileBytes(dir.file("exists.sav"), {1});
  // This file is later used as if it were a folder, to show that something of that name existing
  // isn't enough for Check.
  writeFileBytes(dir.file("plain-file"), {1});
  struct Case {
    std::string path;
    HostStatus status;
  };
  const Case kCases[] = {
      {dir.file("new.sav"), kStatusOk},  // the file itself need not exist yet
      {dir.file("exists.sav"), kStatusOk},
      {Utf8FromPath(dir.path() / "missing" / "new.sav"), kStatusFileNotFound},
      {Utf8FromPath(dir.path() / "plain-file" / "new.sav"), kStatusFileNotFound},
      {"no-folder-means-the-working-directory.sav", kStatusOk},
      {"", kStatusOk},
  };
  for (const Case& c : kCases) {
    // The pathname is made by a file2 object, so each case makes the pair and releases both.
    HostFile2* file2 = newFile2();
    HostPathname* pathname = newPathname(file2, c.path);
    EXPECT_EQ(pathname->Check(0), c.status) << c.path;
    pathname->Release();
    file2->Release();
  }
}

TEST_F(FilesTest, PathnameGivesItsTextBackWithinTheBuffer) {
  HostFile2* file2 = newFile2();
  HostPathname* pathname = newPathname(file2, "folder/name.sav");
  char buffer[256];
  EXPECT_EQ(pathname->GetText(buffer, sizeof buffer, 0), kStatusOk);
  EXPECT_STREQ(buffer, "folder/name.sav");
  char small[8] = "XXXXXXX";
  // The size passed is 5 although the array has 8 bytes. The text is cut to 4 characters and the
  // terminator, "fold", with kStatusOk all the same, and byte 5 keeps its X because nothing is
  // written past the given size.
  EXPECT_EQ(pathname->GetText(small, 5, 0), kStatusOk);
  EXPECT_STREQ(small, "fold");
  EXPECT_EQ(small[5], 'X');
  EXPECT_EQ(pathname->PathnameStep(), kStatusOk);
  EXPECT_EQ(pathname->TextStep("folder/name.sav"), kStatusOk);
  EXPECT_EQ(
      host.log().names("pathname."),
      (std::vector<std::string>{"pathname.SetFromText", "pathname.GetText", "pathname.GetText",
                                "pathname.PathnameStep", "pathname.TextStep"}));
  // The last three arguments are those that newPathname passes, so a change to that helper changes
  // this line.
  EXPECT_EQ(host.log().matching("pathname.SetFromText")[0],
            "pathname.SetFromText(\"folder/name.sav\", -1, 0, 0)");
  pathname->Release();
  file2->Release();
}

TEST_F(FilesTest, CreateExistsAndDelete) {
  const std::string path = dir.file("a.sav");
  HostFile2* file2 = bound(path);
  // Prepare succeeds on a path where no file exists yet.
  EXPECT_EQ(file2->Prepare(), kStatusOk);
  EXPECT_EQ(file2->Exists(), 0);
  EXPECT_NE(file2->DeleteFile(), kStatusOk);  // nothing to delete
  EXPECT_EQ(file2->CreateFile(), kStatusOk);
  // Exists promises only a value other than 0, so it isn't compared with 1.
  EXPECT_NE(file2->Exists(), 0);
  EXPECT_EQ(readFileBytes(path), Bytes{});
  // Written past the host, directly to disk, so that the second CreateFile has bytes to remove.
  writeFileBytes(path, {1, 2, 3});
  EXPECT_EQ(file2->CreateFile(), kStatusOk);  // empties an existing file
  EXPECT_EQ(readFileBytes(path), Bytes{});
  EXPECT_EQ(file2->DeleteFile(), kStatusOk);
  EXPECT_EQ(file2->Exists(), 0);
  // Asks the file system itself, so the deletion doesn't rest on the host's own answer.
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(path)));
  file2->Release();
}

// A folder at the bound path counts as no file: Exists answers 0, and neither DeleteFile nor
// CreateFile may succeed or touch it.
TEST_F(FilesTest, AFolderIsNoFile) {
  std::filesystem::create_directory(dir.path() / "sub");
  HostFile2* file2 = bound(dir.file("sub"));
  EXPECT_EQ(file2->Exists(), 0);
  EXPECT_NE(file2->DeleteFile(), kStatusOk);
  EXPECT_NE(file2->CreateFile(), kStatusOk);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));
  file2->Release();
}

TEST_F(FilesTest, CreateFailsInAMissingFolder) {
  // Binding to a path in a missing folder works, since bound() expects SetPath to succeed; the
  // failure comes only with CreateFile.
  HostFile2* file2 = bound(Utf8FromPath(dir.path() / "missing" / "a.sav"));
  EXPECT_NE(file2->CreateFile(), kStatusOk);
  EXPECT_EQ(file2->Exists(), 0);
  file2->Release();
}

// newPathname turns the UTF-8 name into Windows-1252, where é is the single byte E9 and € is 80.
// The host has to turn these back for the name on disk, or the file would not be found under its
// Unicode name.
TEST_F(FilesTest, NamesAreWindows1252OnTheHostAndUnicodeOnDisk) {
  const std::string name = "caf\xC3\xA9 \xE2\x82\xAC.sav";  // café €.sav
  HostFile2* file2 = bound(dir.file(name));
  EXPECT_EQ(file2->CreateFile(), kStatusOk);
  EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(dir.file(name))));
  // The log holds the name in UTF-8 again. The closing quote and bracket in the search text make
  // sure that the logged argument ends with the name.
  EXPECT_NE(host.log().matching("file2.SetPath")[0].find("caf\xC3\xA9 \xE2\x82\xAC.sav\")"),
            std::string::npos);
  file2->Release();
}

TEST_F(FilesTest, AnUnboundFile2ObjectFails) {
  HostFile2* file2 = newFile2();
  EXPECT_EQ(file2->Exists(), 0);
  // The variable's own address serves as a start value other than null, so the null below must
  // come from GetStream.
  HostStream* stream = reinterpret_cast<HostStream*>(&stream);
  EXPECT_NE(file2->GetStream(0, &stream), kStatusOk);
  EXPECT_EQ(stream, nullptr);
  EXPECT_NE(file2->CreateFile(), kStatusOk);
  // One misuse each for Exists, GetStream and CreateFile. Taking them also removes them from the
  // ledger.
  EXPECT_EQ(host.ledger().takeMisuses().size(), 3u);
  file2->Release();
}

TEST_F(FilesTest, EachStreamIsANewObject) {
  HostFile2* file2 = bound(dir.file("a.sav"));
  HostStream* first = nullptr;
  HostStream* second = nullptr;
  EXPECT_EQ(file2->GetStream(0, &first), kStatusOk);
  EXPECT_EQ(file2->GetStream(0, &second), kStatusOk);
  // Stops the test before the Release calls if no stream was made, since they would go through a
  // null pointer.
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  // Each stream carries one reference of its own, and the ledger adds them up under "stream", so
  // both have to be released.
  EXPECT_EQ(host.ledger().references("stream"), 2);
  first->Release();
  second->Release();
  file2->Release();
}

}  // namespace
