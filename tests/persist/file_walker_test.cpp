// The file walker reports every byte of a file once, in file order, and
// answers the module's code for every damaged file: over every cut and
// many mutations of valid files its code is the load's, through the
// reference host.
#include "persist/file_walker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/persist/damaged_copies.h"
#include "tests/persist/persist_fixture.h"

namespace {

using namespace persist_test;

// What a walk reported, in the order it came.
struct Report final : WalkObserver {
  std::vector<WalkField> fields;
  std::vector<std::string> names;  // each field's name, kept past the callback
  std::vector<WalkDamage> damages;
  bool fieldAfterDamage = false;
  void OnField(const WalkField& f) override {
    fieldAfterDamage |= !damages.empty();
    fields.push_back(f);
    names.emplace_back(f.name);
    fields.back().name = {};
  }
  void OnDamage(const WalkDamage& d) override { damages.push_back(d); }
};

Report Walk(const Bytes& file, ErrorCode* code = nullptr) {
  MemoryBytes bytes(file.data(), file.size());
  Report report;
  const ErrorCode c = WalkFile(bytes, report);
  if (code != nullptr) *code = c;
  return report;
}

// Every byte in exactly one field, in file order (a text's bytes after its
// zero lie inside their record), and the damage once, last, with the code.
void ExpectWholeReport(const Bytes& file, const std::string& what) {
  ErrorCode code;
  const Report r = Walk(file, &code);
  uint64_t next = 0;
  for (const WalkField& f : r.fields) {
    if (f.kind == FieldKind::kAfterZero) continue;
    ASSERT_EQ(f.offset, next) << what;
    ASSERT_GT(f.size, 0u) << what;
    next = f.offset + f.size;
  }
  EXPECT_EQ(next, file.size()) << what;
  EXPECT_FALSE(r.fieldAfterDamage) << what;
  ASSERT_EQ(r.damages.size(), code == error::kOk ? 0u : 1u) << what;
  if (code != error::kOk) {
    EXPECT_EQ(r.damages[0].code, code) << what;
  }
}

class FileWalkerTest : public PersistTest {
 protected:
  ErrorCode ModuleCode(const Bytes& file) {
    PutFile(file);
    HostValue v;
    const ErrorCode code = Load(&v);
    host.release(v);
    return code;
  }
  void ExpectTheLoadsCode(const Bytes& file, const std::string& what) {
    ErrorCode walked;
    Walk(file, &walked);
    EXPECT_EQ(walked, ModuleCode(file)) << what;
    ExpectWholeReport(file, what);
  }
};

TEST_F(FileWalkerTest, GivesTheLoadsCodeForEveryCutAndManyMutations) {
  host.log().enable(false);
  std::mt19937 rng(20261225);
  for (const char* seed : kDamageSeeds) {
    ASSERT_EQ(Save(seed), error::kOk) << seed;
    const Bytes valid = FileBytes();
    ExpectTheLoadsCode(valid, seed);
    for (size_t size = 0; size < valid.size(); ++size) {
      ExpectTheLoadsCode(Bytes(valid.begin(), valid.begin() + size),
                         std::string(seed) + " cut to " + std::to_string(size));
    }
    Bytes bytes = valid;
    for (int t = 0; t < kTrialsPerSeed; ++t) {
      bytes = t % 4 == 0 ? Mutated(bytes, rng) : Mutated(valid, rng);
      ExpectTheLoadsCode(bytes, std::string(seed) + ", trial " + std::to_string(t));
    }
  }
}

// [#a: 1, #b: "x"], the format's example, field by field.
const char* const kExample =
    "0001 0004 00000030 00000002"
    "0000000A 0002 00000002 0000 00000001 00000001 00000002 0001 00000003 00000002 7800"
    "0002 6100 0002 6200";

struct Expected {
  FieldKind kind;
  uint64_t offset;
  uint64_t size;
  uint32_t depth;
  Role role;
  uint32_t number;
  const char* name;
  bool broken = false;
};

void ExpectFields(const Report& r, const std::vector<Expected>& expected) {
  ASSERT_EQ(r.fields.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("field " + std::to_string(i));
    const WalkField& f = r.fields[i];
    const Expected& e = expected[i];
    EXPECT_EQ(f.kind, e.kind);
    EXPECT_EQ(f.offset, e.offset);
    EXPECT_EQ(f.size, e.size);
    EXPECT_EQ(f.depth, e.depth);
    EXPECT_EQ(f.role, e.role);
    EXPECT_EQ(f.number, e.number);
    EXPECT_EQ(r.names[i], e.name);
    EXPECT_EQ(f.broken, e.broken);
  }
}

TEST(FileWalker, ReportsEveryFieldOfAValidFileInFileOrder) {
  const Bytes file = bytesFromHex(kExample);
  ErrorCode code;
  const Report r = Walk(file, &code);
  EXPECT_EQ(code, error::kOk);
  EXPECT_TRUE(r.damages.empty());
  ExpectFields(r, {
                      {FieldKind::kVersion, 0, 2, 0, Role::kNone, 1, ""},
                      {FieldKind::kHeaderSize, 2, 2, 0, Role::kNone, 4, ""},
                      {FieldKind::kTablePosition, 4, 4, 0, Role::kNone, 48, ""},
                      {FieldKind::kSymbolCount, 8, 4, 0, Role::kNone, 2, ""},
                      {FieldKind::kRecord, 12, 6, 1, Role::kTop, 2, ""},  // two pairs
                      {FieldKind::kRecord, 18, 6, 2, Role::kProperty, 0, "a"},
                      {FieldKind::kRecord, 24, 8, 2, Role::kEntry, 0, ""},
                      {FieldKind::kRecord, 32, 6, 2, Role::kProperty, 1, "b"},
                      {FieldKind::kRecord, 38, 10, 2, Role::kEntry, 2, ""},  // length 2
                      {FieldKind::kSymbolEntry, 48, 4, 0, Role::kNone, 2, "a"},
                      {FieldKind::kSymbolEntry, 52, 4, 0, Role::kNone, 2, "b"},
                  });
  EXPECT_EQ(r.fields[6].integer, 1);
  EXPECT_EQ(r.fields[8].textOffset, 46u);
  EXPECT_EQ(r.fields[8].textSize, 2u);
}

TEST(FileWalker, ReportsWhatAFileHoldsBeforeItsDamage) {
  const Bytes example = bytesFromHex(kExample);
  {
    SCOPED_TRACE("cut inside the string's text");
    const Report r = Walk(Bytes(example.begin(), example.begin() + 47));
    ASSERT_EQ(r.fields.size(), 9u);
    EXPECT_EQ(r.fields[7].offset, 32u);  // every record before the cut
    EXPECT_TRUE(r.fields[8].broken);     // the cut one, with the bytes it has
    EXPECT_EQ(r.fields[8].offset, 38u);
    EXPECT_EQ(r.fields[8].size, 9u);
    ASSERT_EQ(r.damages.size(), 1u);
    EXPECT_EQ(r.damages[0].code, error::kPositionStream);  // the table is past the end
    EXPECT_EQ(r.damages[0].reason, DamageReason::kTablePastEnd);
    EXPECT_EQ(r.damages[0].a, 48u);
    EXPECT_EQ(r.damages[0].b, 47u);
  }
  {
    SCOPED_TRACE("cut inside the table");
    const Report r = Walk(Bytes(example.begin(), example.begin() + 54));
    ASSERT_EQ(r.fields.size(), 11u);
    EXPECT_EQ(r.names[9], "a");
    EXPECT_TRUE(r.fields[10].broken);
    EXPECT_EQ(r.fields[10].size, 2u);
    ASSERT_EQ(r.damages.size(), 1u);
    EXPECT_EQ(r.damages[0].code, error::kRead);
    EXPECT_EQ(r.damages[0].reason, DamageReason::kTableCut);
    EXPECT_EQ(r.damages[0].offset, 52u);
    EXPECT_EQ(r.damages[0].a, 1u);  // the second entry
  }
}

TEST(FileWalker, ReportsBytesNoLoadReads) {
  // "x", a zero, then "yz" and its zero; then 3 bytes after the table.
  const Bytes file = bytesFromHex(
      "0001 0004 00000012 00000001 00000003 00000004 7800797A"
      "0002 6100 AABBCC");
  ErrorCode code;
  const Report r = Walk(With32(file, 4, 24), &code);
  EXPECT_EQ(code, error::kOk);
  ExpectFields(r, {
                      {FieldKind::kVersion, 0, 2, 0, Role::kNone, 1, ""},
                      {FieldKind::kHeaderSize, 2, 2, 0, Role::kNone, 4, ""},
                      {FieldKind::kTablePosition, 4, 4, 0, Role::kNone, 24, ""},
                      {FieldKind::kSymbolCount, 8, 4, 0, Role::kNone, 1, ""},
                      {FieldKind::kRecord, 12, 12, 1, Role::kTop, 4, ""},
                      {FieldKind::kAfterZero, 22, 2, 0, Role::kNone, 0, ""},
                      {FieldKind::kSymbolEntry, 24, 4, 0, Role::kNone, 2, "a"},
                      {FieldKind::kTrailing, 28, 3, 0, Role::kNone, 0, ""},
                  });
}

// A byte source that makes a large file's bytes as they are asked for and
// notes the largest read: a 10 MB string is walked a window at a time.
struct LargeString final : ByteSource {
  static constexpr uint32_t kLength = 10u << 20;
  uint64_t Size() override { return 12 + 8 + uint64_t{kLength}; }
  bool Read(uint64_t offset, void* out, uint32_t count) override {
    largest = std::max(largest, count);
    auto* bytes = static_cast<uint8_t*>(out);
    const Bytes head = bytesFromHex("0001 0004 00A00014 00000000 00000003 00A00000");
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t at = offset + i;
      bytes[i] = at < head.size() ? head[at] : at + 1 == Size() ? 0 : 'a';
    }
    return true;
  }
  uint32_t largest = 0;
};

TEST(FileWalker, WalksALargeFileAWindowAtATime) {
  LargeString source;
  Report report;
  EXPECT_EQ(WalkFile(source, report), error::kOk);
  ASSERT_EQ(report.fields.size(), 5u);
  EXPECT_EQ(report.fields[4].textSize, LargeString::kLength);
  EXPECT_LE(source.largest, 64u * 1024);
}

}  // namespace
