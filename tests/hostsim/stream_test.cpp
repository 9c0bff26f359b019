// Streams on real files: opening, reading to the end, positions, and the
// buffering under many small reads, writes and moves.
#include <cstring>
#include <string>

#include "file_bytes.h"
#include "file_objects_fixture.h"

namespace {

// Puts known bytes in a folder, drives a host stream over them and compares statuses, positions
// and the bytes left on disk with what a file should hold. A test creates its file first, because
// opening never creates one, then gets a stream through a bound file2 in mode 0 to read or mode 2
// to read and write. The small helpers check statuses on the way, so a test body reads as a plain
// run of writes, moves and reads. A stream has to be closed before its last release, or the host's
// ledger records a misuse. The bytes on disk are compared after the stream is closed or released,
// when buffered writes must have arrived.
class StreamTest : public FileObjectsTest {
 protected:
  // A stream on `name` in the folder, opened with `mode`; null when the
  // open fails (the stream is then released).
  HostStream* open(const std::string& name, int32_t mode) {
    HostFile2* file2 = bound(dir.file(name));
    HostStream* stream = nullptr;
    EXPECT_EQ(file2->GetStream(0, &stream), kStatusOk);
    file2->Release();  // the stream must not need it
    if (stream->Open(mode, 1) != kStatusOk) {
      // Released without a Close, since a stream that never opened refuses Close and the helper
      // below would report that as a failure.
      stream->Release();
      return nullptr;
    }
    return stream;
  }

  // Expects the Close to succeed before giving up the reference, so tests that make Close fail or
  // release an open stream call the stream directly.
  void close(HostStream* stream) {
    EXPECT_EQ(stream->Close(), kStatusOk);
    stream->Release();
  }

  // The count of bytes written is not asked for, so the status alone tells success. The view
  // carries its own length; bytes holding zeros must come as a std::string with a size, because a
  // plain literal ends at its first zero.
  static HostStatus write(HostStream* stream, std::string_view bytes) {
    return stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
  }

  static uint32_t position(HostStream* stream) {
    // Preset to a number no test expects, so a GetPosition that stores nothing cannot pass for
    // position 0.
    uint32_t at = 0xFFFFFFFF;
    EXPECT_EQ(stream->GetPosition(&at), kStatusOk);
    return at;
  }
};

// Writes in the order of a save: a 4-byte header, 8 zero bytes to be filled in later, the value,
// then back to fill in the fields and on to the table. The value ends at 4 + 8 + 5 = 17, which is
// the 0x11 patched into the first field.
TEST_F(StreamTest, WritingPatchesAndReadsBackLikeASave) {
  writeFileBytes(dir.file("a.sav"), {});
  HostStream* out = open("a.sav", 2);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(write(out, std::string("\x00\x01\x00\x04", 4)), kStatusOk);
  EXPECT_EQ(position(out), 4u);
  EXPECT_EQ(write(out, std::string(8, '\0')), kStatusOk);
  EXPECT_EQ(write(out, "value"), kStatusOk);
  const uint32_t end = position(out);
  EXPECT_EQ(end, 17u);
  EXPECT_EQ(out->SetPosition(4), kStatusOk);
  EXPECT_EQ(write(out, std::string("\x00\x00\x00\x11\x00\x00\x00\x01", 8)), kStatusOk);
  // After the patch the position is 12, where the value starts; without this move the table would
  // overwrite it.
  EXPECT_EQ(out->SetPosition(end), kStatusOk);
  EXPECT_EQ(write(out, "table"), kStatusOk);
  EXPECT_EQ(out->FinishWriting(), kStatusOk);
  close(out);
  EXPECT_EQ(hexBytes(readFileBytes(dir.file("a.sav"))),
            "00 01 00 04 "              // header
            "00 00 00 11 00 00 00 01 "  // patched fields
            "76 61 6C 75 65 "           // value
            "74 61 62 6C 65");          // table

  HostStream* in = open("a.sav", 0);
  ASSERT_NE(in, nullptr);
  char header[4];
  EXPECT_EQ(in->Read(header, 4, nullptr), kStatusOk);
  EXPECT_EQ(std::memcmp(header, "\x00\x01\x00\x04", 4), 0);
  EXPECT_EQ(in->SetPosition(17), kStatusOk);
  char table[5];
  EXPECT_EQ(in->Read(table, 5, nullptr), kStatusOk);
  EXPECT_EQ(std::memcmp(table, "table", 5), 0);
  close(in);
}

TEST_F(StreamTest, OpeningForWritingKeepsWhatTheFileHolds) {
  writeFileBytes(dir.file("a.sav"), bytesFromHex("30 31 32 33 34 35"));
  HostStream* stream = open("a.sav", 2);
  ASSERT_NE(stream, nullptr);
  // The write replaces "23" and leaves the position at 4, so the read that follows without a move
  // must give "45".
  EXPECT_EQ(stream->SetPosition(2), kStatusOk);
  EXPECT_EQ(write(stream, "ab"), kStatusOk);
  char rest[2];
  EXPECT_EQ(stream->Read(rest, 2, nullptr), kStatusOk);  // read and write streams read too
  EXPECT_EQ(std::memcmp(rest, "45", 2), 0);
  close(stream);
  EXPECT_EQ(hexBytes(readFileBytes(dir.file("a.sav"))), "30 31 61 62 34 35");
}

TEST_F(StreamTest, AReadSucceedsOnlyWhenEveryByteWasRead) {
  writeFileBytes(dir.file("a.sav"), bytesFromHex("01 02 03"));
  HostStream* stream = open("a.sav", 0);
  ASSERT_NE(stream, nullptr);
  struct Case {
    uint32_t count;
    bool ok;
    uint32_t read;
    uint32_t positionAfter;
  };
  // The cases share one stream, so their order matters: each starts where the one before stopped.
  // With 3 bytes in the file, the third case asks for 2 at position 2, gets 1, fails and still
  // moves to 3. A read of 0 bytes succeeds even at the end.
  const Case kCases[] = {
      {0, true, 0, 0}, {2, true, 2, 2}, {2, false, 1, 3}, {1, false, 0, 3}, {0, true, 0, 3},
  };
  for (const Case& c : kCases) {
    uint8_t buffer[4] = {};
    // Preset to a count no case expects, which shows that Read stores its count on failure and for
    // 0 bytes too.
    uint32_t read = 99;
    EXPECT_EQ(stream->Read(buffer, c.count, &read) == kStatusOk, c.ok) << c.count;
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(position(stream), c.positionAfter);
  }
  close(stream);
}

TEST_F(StreamTest, ThePositionCannotPassTheEndOfTheFile) {
  writeFileBytes(dir.file("a.sav"), bytesFromHex("01 02 03"));
  for (int32_t mode : {0, 2}) {
    HostStream* stream = open("a.sav", mode);
    ASSERT_NE(stream, nullptr);
    // The position just after the last byte is allowed, since appending starts there.
    EXPECT_EQ(stream->SetPosition(3), kStatusOk) << mode;
    EXPECT_NE(stream->SetPosition(4), kStatusOk) << mode;
    EXPECT_NE(stream->SetPosition(0xFFFFFFFF), kStatusOk) << mode;
    EXPECT_EQ(position(stream), 3u);
    if (mode == 2) {
      EXPECT_EQ(write(stream, "xy"), kStatusOk);
      EXPECT_EQ(stream->SetPosition(5), kStatusOk);  // the end moved with the write
    }
    close(stream);
  }
}

TEST_F(StreamTest, OpenNeedsAnExistingFileAndAKnownMode) {
  writeFileBytes(dir.file("a.sav"), {});
  struct Case {
    const char* name;
    int32_t mode;
    bool opens;
  };
  // Modes 1 and 3 are refused even though the file exists, and mode 2 is refused on a missing
  // file.
  const Case kCases[] = {
      {"missing.sav", 0, false}, {"missing.sav", 2, false}, {"a.sav", 1, false},
      {"a.sav", 3, false},       {"a.sav", 0, true},        {"a.sav", 2, true},
  };
  for (const Case& c : kCases) {
    HostStream* stream = open(c.name, c.mode);
    EXPECT_EQ(stream != nullptr, c.opens) << c.name << " " << c.mode;
    // Counted before the close below; a refused open must leave no stream counted as open.
    EXPECT_EQ(host.ledger().counts().openStreams, c.opens ? 1 : 0);
    if (stream != nullptr) close(stream);
  }
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(dir.file("missing.sav"))));
}

TEST_F(StreamTest, AReadStreamDoesNotWrite) {
  writeFileBytes(dir.file("a.sav"), bytesFromHex("01"));
  HostStream* stream = open("a.sav", 0);
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(write(stream, "x"), kStatusOk);
  close(stream);
  EXPECT_EQ(hexBytes(readFileBytes(dir.file("a.sav"))), "01");
}

TEST_F(StreamTest, AClosedStreamRefusesEverything) {
  writeFileBytes(dir.file("a.sav"), bytesFromHex("01 02"));
  // Takes the stream by hand, because the fixture's helper would hand it over already opened.
  HostFile2* file2 = bound(dir.file("a.sav"));
  HostStream* stream = nullptr;
  file2->GetStream(0, &stream);
  file2->Release();
  EXPECT_NE(stream->Close(), kStatusOk);  // never opened
  ASSERT_EQ(stream->Open(2, 1), kStatusOk);
  EXPECT_NE(stream->Open(2, 1), kStatusOk);  // already open
  EXPECT_EQ(stream->Close(), kStatusOk);
  EXPECT_EQ(host.ledger().counts().openStreams, 0);
  char byte;
  uint32_t at;
  EXPECT_NE(stream->Close(), kStatusOk);
  EXPECT_NE(stream->Read(&byte, 1, nullptr), kStatusOk);
  EXPECT_NE(write(stream, "x"), kStatusOk);
  EXPECT_NE(stream->GetPosition(&at), kStatusOk);
  EXPECT_NE(stream->SetPosition(0), kStatusOk);
  EXPECT_NE(stream->FinishWriting(), kStatusOk);
  // A closed stream can still be released, and 0 shows that this was the last reference.
  EXPECT_EQ(stream->Release(), 0u);
}

TEST_F(StreamTest, AFailingCloseStillCloses) {
  writeFileBytes(dir.file("a.sav"), {});
  HostStream* stream = open("a.sav", 2);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(write(stream, "kept"), kStatusOk);
  // The injected fault makes the Close below fail, yet the stream must count as closed and the
  // written bytes must be in the file.
  host.faults().failOn("stream.Close", 1);
  EXPECT_EQ(stream->Close(), kStatusFailed);
  EXPECT_EQ(host.ledger().counts().openStreams, 0);
  stream->Release();
  EXPECT_EQ(hexBytes(readFileBytes(dir.file("a.sav"))), "6B 65 70 74");
}

TEST_F(StreamTest, AStreamReleasedWhileOpenIsAMisuse) {
  writeFileBytes(dir.file("a.sav"), {});
  HostStream* stream = open("a.sav", 2);
  ASSERT_NE(stream, nullptr);
  write(stream, "x");
  // Releasing without Close is reported, but it also ends the open stream and writes out the
  // buffered byte.
  stream->Release();
  EXPECT_EQ(host.ledger().takeMisuses(),
            (std::vector<std::string>{"stream#1: released while open"}));
  EXPECT_EQ(host.ledger().counts().openStreams, 0);
  EXPECT_EQ(hexBytes(readFileBytes(dir.file("a.sav"))), "78");  // nothing lost
}

// Many small and some large writes, reads and moves across the buffer's
// window, checked against a plain copy of what the file should hold.
TEST_F(StreamTest, BufferingKeepsEveryByteInPlace) {
  writeFileBytes(dir.file("a.sav"), {});
  HostStream* stream = open("a.sav", 2);
  ASSERT_NE(stream, nullptr);
  std::string model;
  // Hides the fixture's helper of the same name, hence the qualified call at the end of the loop.
  uint64_t position = 0;
  uint32_t seed = 12345;
  // A fixed seed repeats the same steps on each run, so a step number in a failure can be
  // reproduced. The shift drops the low bits, which repeat after short periods in this kind of
  // generator; the unsigned multiplication wraps by definition.
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int step = 0; step < 4000; ++step) {
    const uint32_t what = next(10);
    if (what < 6) {  // write 1 to 8 bytes, now and then 100 KiB
      const uint32_t size = next(50) == 0 ? 100 * 1024 : 1 + next(8);
      std::string bytes(size, '\0');
      for (char& c : bytes) c = static_cast<char>(next(256));
      ASSERT_EQ(write(stream, bytes), kStatusOk) << step;
      // With 10 bytes in the model, 8 bytes written at 5 grow it to 13 and replace 5 to 12.
      if (position + size > model.size()) model.resize(position + size);
      model.replace(position, size, bytes);
      position += size;
    } else if (what < 8) {  // move anywhere within the file
      // The added 1 lets the move land on the end itself, the furthest place a stream accepts.
      position = model.empty() ? 0 : next(static_cast<uint32_t>(model.size()) + 1);
      ASSERT_EQ(stream->SetPosition(static_cast<uint32_t>(position)), kStatusOk) << step;
    } else {  // read up to 16 bytes, or what is left
      const uint32_t size = 1 + next(16);
      std::string bytes(size, '\0');
      uint32_t read = 0;
      const HostStatus status = stream->Read(bytes.data(), size, &read);
      // Taken before the position advances, and never negative because the position stays within
      // the model. With 3 bytes left, a read of 10 must fail, report 3 and stop at the end.
      const uint64_t left = model.size() - position;
      ASSERT_EQ(status == kStatusOk, size <= left) << step;
      ASSERT_EQ(read, size <= left ? size : left) << step;
      ASSERT_EQ(bytes.substr(0, read), model.substr(position, read)) << step;
      position += read;
    }
    ASSERT_EQ(StreamTest::position(stream), position) << step;
  }
  close(stream);
  const Bytes file = readFileBytes(dir.file("a.sav"));
  // Must hold before the comparison below, which reads as many bytes from the file's copy as the
  // model has.
  ASSERT_EQ(file.size(), model.size());
  EXPECT_TRUE(std::memcmp(file.data(), model.data(), model.size()) == 0);
}

}  // namespace

namespace {

// Writes and reads of a window or more go straight between the file and
// the caller's memory; mixed with small ones at any place they give the
// same bytes as a plain model of the file.
TEST_F(StreamTest, LargeAndSmallWritesAndReadsAgreeWithTheFile) {
  constexpr size_t kLarge = 200000;  // more than the stream's 64 KiB window
  std::string big(kLarge, '\0');
  // The pattern repeats every 23 bytes, which does not divide 65536, so data misplaced by one
  // window shows: offset 0 holds 'a' and offset 65536 holds 'j'.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  struct Step {
    uint32_t at;
    std::string bytes;
  };
  // The order matters, since no step may start past the end reached so far: "tail" starts at
  // 200004, exactly where the large write ended. The last step covers 2 to 70001 and so overwrites
  // "patch" and the first two letters of "middle".
  const Step steps[] = {
      {0, "head"},          {4, big},          {10, "patch"},  // inside the large write
      {kLarge + 4, "tail"}, {70000, "middle"}, {2, big.substr(0, 70000)},
  };
  writeFileBytes(dir.file("m.sav"), {});
  std::string model;
  HostStream* out = open("m.sav", 2);
  ASSERT_NE(out, nullptr);
  for (const Step& step : steps) {
    ASSERT_EQ(out->SetPosition(step.at), kStatusOk) << step.at;
    ASSERT_EQ(write(out, step.bytes), kStatusOk) << step.at;
    if (model.size() < step.at + step.bytes.size()) model.resize(step.at + step.bytes.size());
    model.replace(step.at, step.bytes.size(), step.bytes);
  }
  EXPECT_EQ(out->FinishWriting(), kStatusOk);
  close(out);
  const Bytes file = readFileBytes(dir.file("m.sav"));
  ASSERT_EQ(std::string(file.begin(), file.end()), model);

  HostStream* in = open("m.sav", 0);
  ASSERT_NE(in, nullptr);
  // Ranges larger and smaller than the window alternate and jump back over bytes already read, so
  // leftovers in the buffer would show as wrong text.
  for (const auto& [at, length] : {std::pair<uint32_t, uint32_t>{0, 3},
                                   {1, 150000},
                                   {7, 10},
                                   {100, 100000},
                                   {0, static_cast<uint32_t>(model.size())}}) {
    std::string got(length, '\0');
    ASSERT_EQ(in->SetPosition(at), kStatusOk);
    ASSERT_EQ(in->Read(got.data(), length, nullptr), kStatusOk) << at << " " << length;
    EXPECT_EQ(got, model.substr(at, length)) << at << " " << length;
    EXPECT_EQ(position(in), at + length);
  }
  // One byte more than the file holds fails, small or large.
  std::string past(model.size() + 1, '\0');
  // The last read ended at the end of the file; from there even a 1-byte read would fail, and the
  // size of this request would not be what is tested.
  ASSERT_EQ(in->SetPosition(0), kStatusOk);
  EXPECT_NE(in->Read(past.data(), static_cast<uint32_t>(past.size()), nullptr), kStatusOk);
  close(in);
}

}  // namespace
